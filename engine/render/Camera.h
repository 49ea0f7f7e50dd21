#pragma once
// An orthographic camera: its node's position is the centre of view, `orthographicSize` is half the
// visible height in world units, `rect` the normalised viewport (x from the left, y from the bottom;
// the rest of the screen stays black).
#include "engine/core/Component.h"
#include "engine/render/Canvas.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.08f, 0.08f, 0.1f, 1};
    Rect rect{0, 0, 1, 1};
    int depth = 0;  // cameras draw in increasing depth

    // The viewport in screen pixels (top-left origin) on a screen of the given size.
    Rect PixelRect(int screenW, int screenH) const;
    float PixelsPerUnit(int screenW, int screenH) const;
    Vec2 WorldToScreen(Vec3 world, int screenW, int screenH) const;
    Vec3 ScreenToWorld(Vec2 screen, int screenW, int screenH) const;  // z of the result is 0
    // The same, on the current screen (see ScreenSize).
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
    Rect PixelRect() const;

    // The enabled camera that draws first (lowest depth, then creation order); null without one.
    static Camera* Main();
    // The size of the frame being drawn: the renderer's output, else the platform's screen.
    static void ScreenSize(int& w, int& h);
};

}  // namespace engine
