/*
 * Computes where nodes lie on the screen. CanvasFrame makes the root frame from a camera or a
 * screen area, ChildFrame derives one node's frame from its parent's, and FrameOf chains them from
 * the outermost canvas down to a node. Local y points up and screen y down. Nothing is cached
 * here, so each query walks the hierarchy again.
 */
#include "engine/ui/UILayout.h"

#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"

namespace engine::uilayout {

namespace {

// An orthographic camera's world-to-screen map is affine; read it off three points.
Affine2 CameraAffine(const Camera& cam, int w, int h) {
    Vec2 o = cam.WorldToScreen(Vec3{0, 0, 0}, w, h);
    Vec2 x = cam.WorldToScreen(Vec3{1, 0, 0}, w, h) - o;
    Vec2 y = cam.WorldToScreen(Vec3{0, 1, 0}, w, h) - o;
    return {x.x, x.y, y.x, y.y, o.x, o.y};
}

}  // namespace

float PixelScale(const Affine2& m) {
    // The root of the area scale, so mirroring does not matter and uneven scales are averaged: 2
    // and 0.5 give 1.
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

bool CanvasFrame(const UICanvas& canvas, int screenW, int screenH, Frame& out, Rect* viewport) {
    Vec2 ref{std::max(1.0f, canvas.referenceResolution.x), std::max(1.0f, canvas.referenceResolution.y)};
    if (canvas.renderMode == UICanvasMode::World) {
        Camera* cam = canvas.camera ? canvas.camera.Get() : Camera::Main();
        if (!cam) return false;
        // In world mode one reference unit is one local unit of the canvas node; its world matrix
        // sets the size.
        out.toScreen = CameraAffine(*cam, screenW, screenH) * canvas.GetNode().WorldMatrix();
        out.local = {-ref.x / 2, -ref.y / 2, ref.x, ref.y};
        if (viewport) *viewport = cam->PixelRect(screenW, screenH);
        return true;
    }
    Rect vp{0, 0, float(screenW), float(screenH)};
    // In camera mode without a camera the canvas covers the whole screen.
    if (canvas.renderMode == UICanvasMode::Camera && canvas.camera)
        vp = canvas.camera->PixelRect(screenW, screenH);
    if (vp.w <= 0 || vp.h <= 0) return false;
    float s = canvas.ScaleFactor(int(std::lround(vp.w)), int(std::lround(vp.h)));
    float cw = vp.w / s, ch = vp.h / s;
    out.local = {-cw / 2, -ch / 2, cw, ch};
    // On a 1920 x 1080 viewport at s = 2 the local area is 960 x 540 about the origin; (0, 0) maps
    // to pixel (960, 540) and (0, 270) to the top edge.
    out.toScreen = {s, 0, 0, -s, vp.x + vp.w / 2, vp.y + vp.h / 2};
    if (viewport) *viewport = vp;
    return true;
}

Frame ChildFrame(const Frame& parent, const Node& child, const UIRect* r) {
    const Rect& p = parent.local;
    Vec3 lp = child.LocalPosition();
    Vec3 ls = child.LocalScale();
    Frame f;
    Vec2 at;
    if (r) {
        Vec2 amin{p.x + r->anchorMin.x * p.w, p.y + r->anchorMin.y * p.h};
        Vec2 amax{p.x + r->anchorMax.x * p.w, p.y + r->anchorMax.y * p.h};
        Vec2 span = amax - amin;
        Vec2 size = span + r->sizeDelta;
        // The node's origin is its pivot. With a parent spanning -100 to 100, anchors 0 and 1,
        // sizeDelta -20 and pivot 0.5, the width is 180, the origin lies at lp.x and the local
        // rectangle starts at -90.
        at = {amin.x + span.x * r->pivot.x + lp.x, amin.y + span.y * r->pivot.y + lp.y};
        f.local = {-r->pivot.x * size.x, -r->pivot.y * size.y, size.x, size.y};
    } else {
        at = lp.xy();
        // A node without a UIRect passes its parent's rectangle on unchanged.
        f.local = p;
    }
    f.toScreen = parent.toScreen * Affine2::TRS(at, child.LocalRotation(), {ls.x, ls.y});
    return f;
}

bool FrameOf(const Node& node, int screenW, int screenH, Frame& out) {
    std::vector<const Node*> chain;
    const Node* root = nullptr;
    for (const Node* n = &node; n; n = n->Parent()) {
        chain.push_back(n);
        if (auto* c = n->Find<UICanvas>()) {
            (void)c;
            // Overwritten on the way up, so the outermost canvas wins and a nested one is laid out
            // like any other child.
            root = n;
        }
    }
    if (!root) return false;
    while (chain.back() != root) chain.pop_back();
    Frame f;
    if (!CanvasFrame(*root->Find<UICanvas>(), screenW, screenH, f)) return false;
    // The last entry is the root, already covered by CanvasFrame; the rest runs from its child
    // down to the node itself.
    for (size_t i = chain.size() - 1; i-- > 0;) f = ChildFrame(f, *chain[i], chain[i]->Find<UIRect>());
    out = f;
    return true;
}

bool FrameOf(const Node& node, Frame& out) {
    int w, h;
    Camera::ScreenSize(w, h);
    return FrameOf(node, w, h, out);
}

}  // namespace engine::uilayout
