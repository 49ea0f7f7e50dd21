/*
 * Opens fonts on demand and keeps rendered texts as textures, so an unchanged label is not
 * rendered again each frame. TextTexture looks up a key built from everything that shapes the
 * result, and on a miss renders through FontFor. Fonts, texts and resolved paths have separate
 * caches.
 */
#include "engine/ui/UISystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Render.h"
#include "engine/ui/UILabel.h"

namespace engine {

namespace {

// At this size, each new text replaces the least recently used one.
constexpr size_t kTextCacheMax = 512;

}  // namespace

// ---------------------------------------------------------------- font and text cache

TTF_Font* UISystem::FontFor(const std::string& font) {
    if (auto it = fonts_.find(font); it != fonts_.end()) return it->second;
    if (!ttfInited_) {
        if (TTF_Init() == 0)
            ttfInited_ = true;
        else {
            Log::Warning("UI: no text: {}", TTF_GetError());
            // The null is remembered, so this font is neither retried nor warned about again.
            fonts_[font] = nullptr;
            return nullptr;
        }
    }
    std::string file = render_ ? render_->ResolveAsset(font) : font;
    TTF_Font* f = TTF_OpenFont(file.c_str(), 32);
    if (!f) Log::Warning("UI: no font at '{}'; labels using it stay empty", file);
    fonts_[font] = f;
    return f;
}

const Texture* UISystem::TextTexture(Canvas& canvas, const std::string& font, int px, int wrapPx,
                                     UITextAlign align, const std::string& text) {
    std::string key = font;
    // The separator keeps neighbouring numbers apart: size 1 with wrap 12 and size 11 with wrap 2
    // would otherwise both read 112.
    key += '\x1f';
    key += std::to_string(px);
    key += '\x1f';
    key += std::to_string(wrapPx);
    key += '\x1f';
    key += std::to_string(static_cast<int>(align));
    key += '\x1f';
    key += text;
    if (auto it = textCache_.find(key); it != textCache_.end()) {
        it->second.lastUsed = drawCount_;
        return it->second.texture.get();
    }
    TTF_Font* f = FontFor(font);
    if (!f || !canvas.Valid()) return nullptr;
    // Size and alignment are state of the shared font, so they are set before each render.
    TTF_SetFontSize(f, px);
    TTF_SetFontWrappedAlign(f, align == UITextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == UITextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(wrapPx));
    std::shared_ptr<Texture> tex;
    if (s) {
        tex = canvas.CreateTexture(s);
        SDL_FreeSurface(s);
    }
    if (textCache_.size() >= kTextCacheMax) {
        auto oldest = std::min_element(
            textCache_.begin(), textCache_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        textCache_.erase(oldest);
    }
    // Failures are cached too, so a text that cannot be drawn is not tried every frame.
    auto& entry = textCache_[key];
    entry.texture = std::move(tex);
    entry.lastUsed = drawCount_;
    // The cache keeps ownership; eviction or ClearTextures may end the texture's life.
    return entry.texture.get();
}

const Texture* UISystem::LoadTexture(Canvas& canvas, const std::string& path) {
    auto it = resolvedPaths_.find(path);
    if (it == resolvedPaths_.end())
        it = resolvedPaths_.emplace(path, render_ ? render_->ResolveAsset(path) : path).first;
    return canvas.LoadTexture(it->second).get();
}

void UISystem::ClearTextures() {
    // Fonts and resolved paths are kept.
    textCache_.clear();
}

}  // namespace engine
