/*
 * Registers the line component and turns its positions into a ribbon of world-space triangles,
 * cropped if asked.
 */
#include "engine/render/LineStrip.h"

#include "engine/render/RenderCodecs.h"

namespace engine {

void RegisterLineStrip(TypeRegistry& types) {
    RegisterComponent<LineStrip>(types, "LineStrip", [](auto& r) {
        r.Field("positions", &LineStrip::positions);
        r.Field("useWorldSpace", &LineStrip::useWorldSpace);
        r.Field("startWidth", &LineStrip::startWidth);
        r.Field("endWidth", &LineStrip::endWidth);
        r.Field("colorGradient", &LineStrip::colorGradient);
        r.Field("loop", &LineStrip::loop);
        r.Field("crop", &LineStrip::crop);
        DrawableFields(r);
    });
}

void LineStrip::Submit(DrawList& out) {
    if (positions.size() < 2) return;
    std::vector<Vec2> pts;
    pts.reserve(positions.size() + 1);
    Affine2 m = useWorldSpace ? Affine2{} : GetNode().WorldMatrix();
    for (auto& p : positions) pts.push_back(m.Apply(p.xy()));
    // Three positions become four points. The ribbon's two ends meet here without a shared miter,
    // and the gradient's end meets its start.
    if (loop) pts.push_back(pts.front());
    // Taken before the strip is added, so that cropping leaves triangles already in the list
    // alone.
    size_t first = out.indices.size();
    out.AddStrip(
        pts, [this](float t) { return Lerp(startWidth, endWidth, t); },
        [this](float t) { return colorGradient.Evaluate(t); });
    // The vertices are in world space by now, so the inverse matrix takes them back to the space
    // of the crop.
    if (crop.w > 0 && crop.h > 0) out.DropOutside(first, useWorldSpace ? Affine2{} : m.Inverse(), crop);
}

}  // namespace engine
