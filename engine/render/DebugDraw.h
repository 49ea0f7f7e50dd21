#pragma once
// Sources for the debug overlay (F3). Other areas add a source that draws in world space; physics,
// for instance, outlines its shapes. Sources draw in the order they were added.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Canvas;
class Camera;

// World-space drawing through one camera.
class DebugCanvas {
public:
    DebugCanvas(Canvas& canvas, const Camera& camera, int screenW, int screenH);
    void Line(Vec2 a, Vec2 b, Color c);
    void Polyline(const std::vector<Vec2>& points, Color c, bool closed = false);
    void Circle(Vec2 centre, float radius, Color c);
    void Text(Vec2 at, std::string_view text, Color c);  // drawn by the overlay's font
    Vec2 ToScreen(Vec2 world) const;
    Canvas& Screen() { return canvas_; }

    // Set by the renderer: draws a text at a screen position.
    std::function<void(Vec2, std::string_view, Color)> drawText;

private:
    Canvas& canvas_;
    const Camera& camera_;
    int w_, h_;
};

class DebugDraw {
public:
    using Source = std::function<void(DebugCanvas&)>;
    static int AddSource(std::string name, Source source);  // returns an id for RemoveSource
    static void RemoveSource(int id);
    static void RemoveSource(const std::string& name);
    static void DrawAll(DebugCanvas& canvas);
    static size_t Count();
};

}  // namespace engine
