#pragma once
// Layout shared by the UI system and the rectangles' own queries (engine use).
#include "engine/core/Math.h"
#include "engine/render/Canvas.h"

namespace engine {

class Node;
class UICanvas;
class UIRect;

namespace uilayout {

// A node's local units mapped to screen pixels, and its rectangle in those units.
struct Frame {
    Affine2 toScreen;
    Rect local;
};

// The canvas's own frame; `viewport` (optional) is the screen area it covers. False when it is not
// drawn (a world canvas without a camera, an empty viewport).
bool CanvasFrame(const UICanvas& canvas, int screenW, int screenH, Frame& out, Rect* viewport = nullptr);
// A child's frame from its parent's.
Frame ChildFrame(const Frame& parent, const Node& child, const UIRect* rect);
// A node's frame, found by walking up to its outermost canvas; false without one.
bool FrameOf(const Node& node, int screenW, int screenH, Frame& out);
bool FrameOf(const Node& node, Frame& out);  // on the current screen
// Screen pixels per local unit.
float PixelScale(const Affine2& m);
// A count from authored numbers, kept in [lo, hi] even for NaN or huge values.
inline int SafeCount(float v, int lo, int hi) {
    if (!(v >= float(lo))) return lo;
    if (v >= float(hi)) return hi;
    return static_cast<int>(v);
}

}  // namespace uilayout
}  // namespace engine
