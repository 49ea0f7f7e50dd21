/*
 * Draws a label as one textured quad. The UI system supplies the text as a texture made for the
 * pixel size on screen, and Draw converts its size back to local units to place it by the two
 * alignments. The resulting rectangle is remembered for LastTextRect. The first part registers the
 * alignment names and the fields for loading.
 */
#include "engine/ui/UILabel.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

namespace engine {

template <>
struct EnumNames<UITextAlign> {
    static const std::vector<std::pair<const char*, UITextAlign>>& Table() {
        static const std::vector<std::pair<const char*, UITextAlign>> t = {
            {"Left", UITextAlign::Left}, {"Center", UITextAlign::Center}, {"Right", UITextAlign::Right}};
        return t;
    }
};
template <>
struct EnumNames<UITextVAlign> {
    static const std::vector<std::pair<const char*, UITextVAlign>>& Table() {
        static const std::vector<std::pair<const char*, UITextVAlign>> t = {
            {"Top", UITextVAlign::Top}, {"Middle", UITextVAlign::Middle}, {"Bottom", UITextVAlign::Bottom}};
        return t;
    }
};

void RegisterUILabel(TypeRegistry& types) {
    RegisterComponent<UILabel>(types, "UILabel", [](auto& r) {
        r.Custom("text", [](UILabel& l, const Json& j, LoadContext&, std::string& err) {
            return ReadText(j, l.text, err);
        });
        r.Field("fontSize", &UILabel::fontSize);
        r.template Field<Color>("color", &UILabel::color);
        r.Field("alignment", &UILabel::alignment);
        r.Field("verticalAlignment", &UILabel::verticalAlignment);
        r.Field("wrap", &UILabel::wrap);
        r.Custom("font", [](UILabel& l, const Json& j, LoadContext& ctx, std::string& err) {
            return ReadFilePath(j, l.font, ctx, ".ttf", err);
        });
        r.template Field<bool>("raycastTarget", &UILabel::raycastTarget);
    });
}

void UILabel::Draw(Canvas& canvas, const uilayout::Frame& frame, float alpha, UISystem& ui) {
    const Rect& r = frame.local;
    float ps = uilayout::PixelScale(frame.toScreen);
    // A collapsed or non-finite transform would spoil the divisions by `ps` below; the last text
    // rectangle then stays as it was.
    if (!(ps > 0) || !std::isfinite(ps)) return;
    // 32 units at a scale of 1.5 are rendered at 48 pixels.
    int px = uilayout::SafeCount(std::round(fontSize * ps), 1, 512);
    // Zero stands for no wrapping, so a wrapped label passes at least 1 however narrow its
    // rectangle is.
    int wrapPx = wrap ? uilayout::SafeCount(std::floor(r.w * ps), 1, 1 << 16) : 0;
    const Texture* tex = text.empty() ? nullptr : ui.TextTexture(canvas, font, px, wrapPx, alignment, text);
    // Without a texture the text rectangle has no width but is still one font size high.
    float tw = tex ? tex->Width() / ps : 0, th = tex ? tex->Height() / ps : fontSize;
    float x = r.x;
    if (alignment == UITextAlign::Center)
        x = r.x + (r.w - tw) / 2;
    else if (alignment == UITextAlign::Right)
        x = r.x + r.w - tw;
    // y points up, so `top` is the upper edge. With r.y = -50, r.h = 100 and th = 40, Middle gives
    // 20 and the text spans -20 to 20.
    float top = r.y + r.h;
    if (verticalAlignment == UITextVAlign::Middle)
        top = r.y + (r.h + th) / 2;
    else if (verticalAlignment == UITextVAlign::Bottom)
        top = r.y + th;
    // Stored before the alpha test, so a fully transparent label still reports its place.
    lastTextRect_ = {x, top - th, tw, th};
    Color c = FinalColor(alpha);
    if (!tex || c.a <= 0) return;
    const Affine2& m = frame.toScreen;
    Vec2 tl = m.Apply({x, top}), tr = m.Apply({x + tw, top}), br = m.Apply({x + tw, top - th}),
         bl = m.Apply({x, top - th});
    // No rotation or skew and no mirroring; m.d is negative for upright text because screen y
    // points down.
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && m.a > 0 && m.d < 0) {
        // Upright text lands on whole pixels at its own size, so glyphs stay sharp.
        Vec2 o{std::round(tl.x), std::round(tl.y)};
        float w = float(tex->Width()), h = float(tex->Height());
        tl = o;
        tr = {o.x + w, o.y};
        br = {o.x + w, o.y + h};
        bl = {o.x, o.y + h};
    }
    Vertex v[4] = {{tl, c, {0, 0}}, {tr, c, {1, 0}}, {br, c, {1, 1}}, {bl, c, {0, 1}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    canvas.DrawTriangles(v, 4, idx, 6, tex);
}

}  // namespace engine
