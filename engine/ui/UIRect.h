#pragma once
// A widget rectangle. Canvas units, y up (like the world). The parent's rectangle, its anchors and
// `sizeDelta` give the size; the node's local position is the pivot's offset from the anchor point
// (the anchor rectangle's point at `pivot`); the node's rotation and scale turn and scale it about
// its pivot. Anchors (0,0)-(1,1) with zero offsets fill the parent. A node below a canvas without a
// UIRect takes its parent's rectangle, moved by its local position.
#include <array>

#include "engine/core/Component.h"
#include "engine/render/Canvas.h"

namespace engine {

class UICanvas;

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};    // fractions of this rectangle
    Vec2 sizeDelta{100, 100};  // size beyond the anchor rectangle; with anchors together, the size

    // Edges relative to the anchor rectangle: offsetMin moves the bottom-left corner, offsetMax the
    // top-right one. Setting them rewrites sizeDelta and the node's local position.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // Laid out now, from the current transforms and screen size.
    Rect LocalRect() const;  // in this node's units around the pivot: x, y = bottom-left corner
    Vec2 Size() const {
        Rect r = LocalRect();
        return {r.w, r.h};
    }
    // The point test in screen pixels, through the canvas's camera when it has one. False when the
    // rectangle is on no canvas (or one that is not drawn).
    bool ContainsScreenPoint(Vec2 screen) const;
    // Corners in screen pixels: bottom-left, bottom-right, top-right, top-left.
    bool ScreenCorners(std::array<Vec2, 4>& out) const;
    Vec2 ScreenCenter() const;
    Rect ScreenBounds() const;  // axis-aligned bounds of the corners
    // A screen point in this node's local units (the same space as LocalRect).
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    // The outermost canvas above (or on) this node.
    UICanvas* RootCanvas() const;
};

}  // namespace engine
