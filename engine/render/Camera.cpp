/*
 * Maps between world units and screen pixels for an orthographic view and picks the main camera.
 * Each conversion takes the pixel viewport, derives the scale from its height and measures from
 * its centre, so both directions need the same screen size to undo each other. The overloads
 * without a size get it from ScreenSize first.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/RenderCodecs.h"

namespace engine {

void RegisterCamera(TypeRegistry& types) {
    RegisterComponent<Camera>(types, "Camera", [](auto& r) {
        r.Field("orthographicSize", &Camera::orthographicSize);
        r.Field("backgroundColor", &Camera::backgroundColor);
        r.Field("rect", &Camera::rect);
        r.Field("depth", &Camera::depth);
    });
}

Rect Camera::PixelRect(int w, int h) const {
    Rect n = rect;
    // Clamp to the screen, as a viewport partly outside it shows only its inside part.
    float x0 = Clamp01(n.x), y0 = Clamp01(n.y), x1 = Clamp01(n.x + n.w), y1 = Clamp01(n.y + n.h);
    // The rect counts y from the bottom and pixels from the top, so the top comes from y1: {0,
    // 0.5, 1, 0.5} on 1280 by 720 gives {0, 0, 1280, 360}.
    return {x0 * w, (1 - y1) * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

float Camera::PixelsPerUnit(int w, int h) const {
    float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return PixelRect(w, h).h / (2 * size);
}

Vec2 Camera::WorldToScreen(Vec3 world, int w, int h) const {
    Rect pr = PixelRect(w, h);
    float ppu = PixelsPerUnit(w, h);
    Vec3 c = GetNode().WorldPosition();
    return {pr.x + pr.w * 0.5f + (world.x - c.x) * ppu, pr.y + pr.h * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 screen, int w, int h) const {
    Rect pr = PixelRect(w, h);
    float ppu = PixelsPerUnit(w, h);
    // A viewport with no height has scale 0, which can't be divided by.
    if (ppu <= 0) return {};
    Vec3 c = GetNode().WorldPosition();
    return {c.x + (screen.x - (pr.x + pr.w * 0.5f)) / ppu, c.y - (screen.y - (pr.y + pr.h * 0.5f)) / ppu, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    int w, h;
    ScreenSize(w, h);
    return WorldToScreen(world, w, h);
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    int w, h;
    ScreenSize(w, h);
    return ScreenToWorld(screen, w, h);
}

Rect Camera::PixelRect() const {
    int w, h;
    ScreenSize(w, h);
    return PixelRect(w, h);
}

Camera* Camera::Main() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    Camera* best = nullptr;
    // The strict comparison keeps the first camera in the list among equal depths.
    for (Camera* c : e->Enabled<Camera>())
        if (!best || c->depth < best->depth) best = c;
    return best;
}

void Camera::ScreenSize(int& w, int& h) {
    w = 1280;
    h = 720;
    Engine* e = Engine::Current();
    if (!e) return;
    // A renderer that isn't drawing or has no width yet gives way to the platform's size.
    if (auto* r = e->GetSystem<RenderSystem>(); r && r->Drawing() && r->Width() > 0) {
        w = r->Width();
        h = r->Height();
    } else if (auto* p = e->GetSystem<Platform>()) {
        w = p->ScreenWidth();
        h = p->ScreenHeight();
    }
}

}  // namespace engine
