/*
 * Keeps a list of named callbacks and runs them, in the order they were added, against a canvas
 * that takes world coordinates. Points they pass go through the camera to pixels before reaching
 * Canvas. The list is fetched from engine state on each call.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>
#include <vector>

#include "engine/core/EngineState.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"

namespace engine {

namespace {
struct Entry {
    int id;
    std::string name;
    DebugDraw::Source fn;
};
struct DebugSources {
    std::vector<Entry> entries;
    // Only ever counts up, so a removed source's id is not handed out again.
    int nextId = 1;
};
std::vector<Entry>& Entries() {
    return EngineStateOrStandIn<DebugSources>().entries;
}
}  // namespace

DebugCanvas::DebugCanvas(Canvas& canvas, const Camera& camera, int w, int h)
    : canvas_(canvas), camera_(camera), w_(w), h_(h) {}

Vec2 DebugCanvas::ToScreen(Vec2 world) const {
    return camera_.WorldToScreen(Vec3(world), w_, h_);
}

void DebugCanvas::Line(Vec2 a, Vec2 b, Color c) {
    canvas_.DrawLine(ToScreen(a), ToScreen(b), c, 2);
}

void DebugCanvas::Polyline(const std::vector<Vec2>& pts, Color c, bool closed) {
    std::vector<Vec2> s;
    s.reserve(pts.size());
    for (auto& p : pts) s.push_back(ToScreen(p));
    canvas_.DrawPolyline(s, c, 2, closed);
}

// The radius is in world units: 2 at 50 pixels per unit gives 100 pixels. The outline stays 2
// pixels wide at any zoom.
void DebugCanvas::Circle(Vec2 centre, float radius, Color c) {
    canvas_.DrawCircle(ToScreen(centre), radius * camera_.PixelsPerUnit(w_, h_), c, 2);
}

// Draws nothing while drawText is unset.
void DebugCanvas::Text(Vec2 at, std::string_view text, Color c) {
    if (drawText) drawText(ToScreen(at), text, c);
}

int DebugDraw::AddSource(std::string name, Source source) {
    auto& s = EngineStateOrStandIn<DebugSources>();
    s.entries.push_back({s.nextId, std::move(name), std::move(source)});
    return s.nextId++;
}

void DebugDraw::RemoveSource(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

// Names may repeat; this removes every source that shares one.
void DebugDraw::RemoveSource(const std::string& name) {
    std::erase_if(Entries(), [&name](const Entry& e) { return e.name == name; });
}

// Sources added or removed during the pass count from the next call.
void DebugDraw::DrawAll(DebugCanvas& canvas) {
    auto copy = Entries();  // a source may remove itself
    for (auto& e : copy)
        if (e.fn) e.fn(canvas);
}

size_t DebugDraw::Count() {
    return Entries().size();
}

}  // namespace engine
