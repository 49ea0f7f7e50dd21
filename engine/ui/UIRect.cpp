/*
 * Converts between the ways of describing a rectangle and answers queries about its place on the
 * screen. The anchored position is not stored separately: it is the x and y of the node's local
 * position, so moving the node moves the rectangle. The screen queries ask the layout for a new
 * frame on each call and need a canvas at or above the node; without one they return false or a
 * default value.
 */
#include "engine/ui/UIRect.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UILayout.h"

namespace engine {

namespace {

// Offsets are applied once every field is read, so that they see the pivot whatever the order.
template <bool Min>
bool ReadOffset(UIRect& r, const Json& j, LoadContext& ctx, std::string& err) {
    Vec2 v;
    if (!FieldCodec<Vec2>::Read(j, v, ctx, err)) return false;
    UIRect* rect = &r;
    // Each offset is set against the current opposite one, so giving only offsetMin keeps the max
    // edge in place. The captured pointer must stay valid until the deferred calls run.
    ctx.deferred.push_back([rect, v](std::string&) {
        if (Min)
            rect->SetOffsets(v, rect->OffsetMax());
        else
            rect->SetOffsets(rect->OffsetMin(), v);
        return true;
    });
    return true;
}

}  // namespace

void RegisterUIRect(TypeRegistry& types) {
    RegisterComponent<UIRect>(types, "UIRect", [](auto& r) {
        r.Field("anchorMin", &UIRect::anchorMin);
        r.Field("anchorMax", &UIRect::anchorMax);
        r.Field("pivot", &UIRect::pivot);
        r.Field("sizeDelta", &UIRect::sizeDelta);
        r.Custom("offsetMin", ReadOffset<true>);
        r.Custom("offsetMax", ReadOffset<false>);
    });
}

Vec2 UIRect::AnchoredPosition() const {
    return GetNode().LocalPosition().xy();
}

void UIRect::SetAnchoredPosition(Vec2 p) {
    Vec3 lp = GetNode().LocalPosition();
    // z is carried over, as the anchored position covers only x and y.
    GetNode().SetLocalPosition({p.x, p.y, lp.z});
}

Vec2 UIRect::OffsetMin() const {
    Vec2 p = AnchoredPosition();
    // With position 10, pivot 0.5 and sizeDelta 100 the offsets are -40 and 60.
    return {p.x - pivot.x * sizeDelta.x, p.y - pivot.y * sizeDelta.y};
}

Vec2 UIRect::OffsetMax() const {
    Vec2 p = AnchoredPosition();
    return {p.x + (1 - pivot.x) * sizeDelta.x, p.y + (1 - pivot.y) * sizeDelta.y};
}

void UIRect::SetOffsets(Vec2 mn, Vec2 mx) {
    // sizeDelta must be set first, since the position is computed from it: -40 and 60 give 100,
    // then position 10.
    sizeDelta = mx - mn;
    SetAnchoredPosition({mn.x + pivot.x * sizeDelta.x, mn.y + pivot.y * sizeDelta.y});
}

Rect UIRect::LocalRect() const {
    uilayout::Frame f;
    if (uilayout::FrameOf(GetNode(), f)) return f.local;
    // Without a canvas there is no parent rectangle to stretch over, so sizeDelta alone is the
    // size.
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

bool UIRect::ScreenToLocal(Vec2 screen, Vec2& local) const {
    uilayout::Frame f;
    if (!uilayout::FrameOf(GetNode(), f)) return false;
    local = f.toScreen.Inverse().Apply(screen);
    return true;
}

bool UIRect::ContainsScreenPoint(Vec2 screen) const {
    uilayout::Frame f;
    if (!uilayout::FrameOf(GetNode(), f)) return false;
    // Testing in local units keeps the answer exact for a rotated rectangle, unlike a test against
    // ScreenBounds.
    return f.local.Contains(f.toScreen.Inverse().Apply(screen));
}

bool UIRect::ScreenCorners(std::array<Vec2, 4>& out) const {
    uilayout::Frame f;
    if (!uilayout::FrameOf(GetNode(), f)) return false;
    const Rect& r = f.local;
    // In order around the rectangle from the local bottom left; ScreenCenter relies on entries 0
    // and 2 being opposite corners.
    out = {f.toScreen.Apply({r.x, r.y}), f.toScreen.Apply({r.x + r.w, r.y}),
           f.toScreen.Apply({r.x + r.w, r.y + r.h}), f.toScreen.Apply({r.x, r.y + r.h})};
    return true;
}

Vec2 UIRect::ScreenCenter() const {
    std::array<Vec2, 4> c;
    if (!ScreenCorners(c)) return {};
    return (c[0] + c[2]) * 0.5f;
}

Rect UIRect::ScreenBounds() const {
    std::array<Vec2, 4> c;
    if (!ScreenCorners(c)) return {};
    return Rect::Bounds(c.data(), c.size());
}

UICanvas* UIRect::RootCanvas() const {
    UICanvas* found = nullptr;
    // Keeps the last one found, the same outermost canvas that FrameOf uses.
    for (Node* n = NodePtr(); n; n = n->Parent())
        if (auto* c = n->Find<UICanvas>()) found = c;
    return found;
}

}  // namespace engine
