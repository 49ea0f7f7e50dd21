/*
 * Sets up the UI system, ties it to the engine and draws each frame. The constructor hooks into
 * input scripts and platform text events; the renderer is picked up later, in OnPlatformEvents,
 * because it can appear or be replaced while the UI lives. From then on input is read against a
 * layout of the current screen, and the renderer calls Draw, which lays out again for the canvas
 * it is given. Both work from the same lists: a graphics_ entry indexes elements_, and an element
 * indexes clips_, so the three are only valid together. After OnShutdown the entry points return
 * at once.
 */
#include "engine/ui/UISystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISelectable.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

namespace {

// What the UI answers to when the game gives it no action map of its own.
constexpr const char* kDefaultActions = R"({
  "version": 1, "name": "EngineUI",
  "maps": [{
    "name": "UI",
    "actions": [
      {"name": "Navigate", "type": "passThrough", "expectedControl": "Vector2"},
      {"name": "Submit", "type": "button", "expectedControl": "Button"},
      {"name": "Cancel", "type": "button", "expectedControl": "Button"}],
    "bindings": [
      {"name": "Keys", "path": "2DVector", "action": "Navigate", "composite": true},
      {"name": "up", "path": "<Keyboard>/upArrow", "action": "Navigate", "part": true},
      {"name": "up", "path": "<Keyboard>/w", "action": "Navigate", "part": true},
      {"name": "down", "path": "<Keyboard>/downArrow", "action": "Navigate", "part": true},
      {"name": "down", "path": "<Keyboard>/s", "action": "Navigate", "part": true},
      {"name": "left", "path": "<Keyboard>/leftArrow", "action": "Navigate", "part": true},
      {"name": "left", "path": "<Keyboard>/a", "action": "Navigate", "part": true},
      {"name": "right", "path": "<Keyboard>/rightArrow", "action": "Navigate", "part": true},
      {"name": "right", "path": "<Keyboard>/d", "action": "Navigate", "part": true},
      {"path": "<Gamepad>/dpad", "action": "Navigate"},
      {"path": "<Gamepad>/leftStick", "action": "Navigate"},
      {"path": "<Keyboard>/enter", "action": "Submit"},
      {"path": "<Keyboard>/numpadEnter", "action": "Submit"},
      {"path": "<Keyboard>/space", "action": "Submit"},
      {"path": "<Gamepad>/buttonSouth", "action": "Submit"},
      {"path": "<Keyboard>/escape", "action": "Cancel"},
      {"path": "<Gamepad>/buttonEast", "action": "Cancel"}]
  }]
})";

constexpr uint64_t kTextKeepDraws = 120;  // unused rendered texts go after this many frames

}  // namespace

UISystem::UISystem() {
    std::string error;
    defaultActions_ = InputActionAsset::TryFromJson(kDefaultActions, error);
    if (!defaultActions_) Log::Error("UI: the built-in navigation actions do not parse: {}", error);
    // Has to follow the parse: null selects the built-in actions. If they did not parse, all three
    // actions become null and navigation reads nothing.
    UseActionMap(nullptr);
    // Neither script callback captures `this`. Each looks the system up when called, so one that
    // outlives this object fails with false instead of using a dead pointer.
    ScriptClicks::SetHandler([](const std::string& name) {
        UISystem* ui = UISystem::Find();
        return ui && ui->ClickByName(name);
    });
    ScriptClicks::SetLocator([](const std::string& name, float& x, float& y) {
        UISystem* ui = UISystem::Find();
        Vec2 centre;
        if (!ui || !ui->CentreByName(name, centre)) return false;
        x = centre.x;
        y = centre.y;
        return true;
    });
    if (Engine* e = Engine::Current()) {
        platform_ = e->GetSystem<Platform>();
        // Headless runs register no handler; platformHandler_ then stays 0, which OnShutdown takes
        // as nothing to remove.
        if (platform_ && !platform_->Headless())
            platformHandler_ = platform_->AddEventHandler([this](const SDL_Event& ev) {
                // One event can carry several bytes of UTF-8, and several events can arrive in a
                // frame, so text is appended. Without a field being edited it is dropped.
                if (ev.type == SDL_TEXTINPUT && editing_) typed_ += ev.text.text;
            });
    }
}

UISystem::~UISystem() {
    OnShutdown();
}

UISystem* UISystem::Find() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<UISystem>() : nullptr;
}

UISystem& UISystem::Get() {
    return Engine::Get().RequireSystem<UISystem>("UISystem");
}

// ---------------------------------------------------------------- frame

void UISystem::EnsureAttached() {
    // Runs every frame and normally returns on the next line. When the renderer has changed, the
    // drawer and the reset listener move to the new one and the cached textures are dropped; when
    // there is none at the moment, the old attachment is kept.
    RenderSystem* r = RenderSystem::Current();
    if (r == render_ || !r) return;
    if (render_) {
        render_->RemoveOverlayDrawer(drawerId_);
        render_->GetCanvas().RemoveResetListener(resetListenerId_);
    }
    ClearTextures();
    render_ = r;
    drawerId_ = r->AddOverlayDrawer(kOverlayOrder, [this](Canvas& c) { Draw(c); });
    resetListenerId_ = r->GetCanvas().AddResetListener([this] { ClearTextures(); });
}

void UISystem::OnPlatformEvents() {
    if (shutDown_) return;
    EnsureAttached();
    LayoutCurrent();
    if (suspended_) return;
    ReadPointers();
    // Sampled before ReadTextInput, which may end the edit. ReadNavigation then still knows that
    // this frame's keys belonged to the field.
    bool typing = Editing() != nullptr;
    ReadTextInput();
    ReadNavigation(typing);
}

// Reached from the engine and again from the destructor; the flag makes the second call do
// nothing.
void UISystem::OnShutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    ClearTextures();
    if (render_) {
        render_->RemoveOverlayDrawer(drawerId_);
        render_->GetCanvas().RemoveResetListener(resetListenerId_);
        render_ = nullptr;
    }
    // SDL_ttf needs its fonts closed before TTF_Quit.
    for (auto& [path, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfInited_) TTF_Quit();
    ttfInited_ = false;
    if (platform_ && platformHandler_) platform_->RemoveEventHandler(platformHandler_);
    platformHandler_ = 0;
    // These may point into defaultActions_, so they are cleared before it is destroyed.
    navigate_ = submit_ = cancel_ = nullptr;
    defaultActions_.reset();
    elements_.clear();
    graphics_.clear();
}

// ---------------------------------------------------------------- drawing

void UISystem::Draw(Canvas& canvas) {
    if (shutDown_) return;
    ++drawCount_;
    std::erase_if(selectables_, [](const Ref<UISelectable>& s) { return !s; });
    // Iterates over a copy, since RefreshVisuals is virtual and an override that adds or removes a
    // widget would otherwise invalidate the loop. It runs before the graphics are drawn, so a
    // changed state shows in this same frame.
    for (auto& ref : std::vector(selectables_))
        if (UISelectable* s = ref.Get(); s && s->IsActiveAndEnabled()) s->RefreshVisuals();
    Layout(canvas.Width(), canvas.Height());
    int applied = -1;
    for (auto& g : graphics_) {
        const Element& e = elements_[g.element];
        // The canvas is touched only when the clip changes, and one clip is in force at a time.
        // For clips -1, 0, 0, 1, -1 the changes come at the second, fourth and fifth graphic; the
        // last one only clears.
        if (e.clip != applied) {
            canvas.ClearClips();
            if (e.clip >= 0) canvas.PushClip(clips_[e.clip]);
            applied = e.clip;
        }
        if (e.alpha <= 0) continue;
        g.graphic->Draw(canvas, e.frame, e.alpha, *this);
    }
    if (applied != -1) canvas.ClearClips();
    DrawFocus(canvas);
    DrawCaret(canvas);
    // Checked every 30th draw, so an entry can outstay its limit a little: one last used at draw
    // 100 survives the check at 210 (220 < 210 fails) and goes at 240.
    if (drawCount_ % 30 == 0)
        std::erase_if(textCache_,
                      [this](const auto& kv) { return kv.second.lastUsed + kTextKeepDraws < drawCount_; });
}

void UISystem::DrawFocus(Canvas& canvas) {
    UISelectable* f = Focused();
    if (!focusVisible_ || !f || !f->IsActiveAndEnabled()) return;
    const Element* e = ElementOf(f->NodePtr());
    if (!e || e->alpha <= 0) return;
    float ps = uilayout::PixelScale(e->frame.toScreen);
    if (ps <= 0) return;
    // Four screen pixels expressed in local units, so the gap looks the same at any scale: at 2
    // pixels per unit it is 2 units. The test above keeps this from dividing by zero.
    float pad = 4 / ps;
    const Rect& r = e->frame.local;
    Rect o{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
    const Affine2& m = e->frame.toScreen;
    // The corners are transformed one by one, so the frame turns with a rotated widget.
    std::vector<Vec2> pts = {m.Apply({o.x, o.y}), m.Apply({o.x + o.w, o.y}), m.Apply({o.x + o.w, o.y + o.h}),
                             m.Apply({o.x, o.y + o.h})};
    Color c = f->focusColor;
    c.a *= e->alpha;
    canvas.DrawPolyline(pts, c, 3, true);
}

void UISystem::DrawCaret(Canvas& canvas) {
    UITextField* t = Editing();
    if (!t || !t->textLabel) return;
    // Visible in the first half of each second: at 12.3 it shows, at 12.7 it does not. Unscaled
    // time keeps it blinking when game time is slowed or stopped.
    if (std::fmod(Engine::Get().time.unscaledTime, 1.0) >= 0.5) return;  // blinks
    UILabel* label = t->textLabel.Get();
    const Element* e = ElementOf(label->NodePtr());
    if (!e || e->alpha <= 0) return;
    // Draw calls this after the graphics, so a label drawn this frame has already updated its
    // rectangle. The caret stands at its right edge, over its full height.
    const Rect& tr = label->LastTextRect();
    Vec2 a = e->frame.toScreen.Apply({tr.x + tr.w, tr.y}),
         b = e->frame.toScreen.Apply({tr.x + tr.w, tr.y + tr.h});
    Color c = label->color;
    c.a *= e->alpha;
    canvas.DrawLine(a, b, c, 2);
}

}  // namespace engine
