/*
 * Records where a node has been and draws it as a strip. OnLateFrame expires and adds points;
 * Submit reads them without changing them, measuring ages on the same game clock.
 */
#include "engine/render/Trail.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderCodecs.h"

namespace engine {

void RegisterTrail(TypeRegistry& types) {
    RegisterComponent<Trail>(types, "Trail", [](auto& r) {
        r.Field("time", &Trail::time);
        r.Field("widthCurve", &Trail::widthCurve);
        r.Field("widthMultiplier", &Trail::widthMultiplier);
        r.Field("colorGradient", &Trail::colorGradient);
        r.Field("minVertexDistance", &Trail::minVertexDistance);
        r.Field("emitting", &Trail::emitting);
        DrawableFields(r);
    });
}

void Trail::OnLateFrame() {
    double now = Engine::Get().time.time;
    // Runs before the `emitting` test so that a trail switched off still fades out.
    std::erase_if(points_, [&](const Point& p) { return now - p.born >= time; });
    if (!emitting) return;
    Vec2 pos = GetNode().WorldPosition().xy();
    // Measured from the newest stored point, so slow movement adds up: at 0.06 a frame and a
    // minimum of 0.1, every second frame stores one.
    if (points_.empty() || Vec2::Distance(points_.back().pos, pos) >= minVertexDistance)
        points_.push_back({pos, now});
}

void Trail::Submit(DrawList& out) {
    if (points_.empty() || time <= 0) return;
    double now = Engine::Get().time.time;
    // Head first: the node's current position, then the points from newest to oldest.
    std::vector<Vec2> pts;
    std::vector<float> ages;
    pts.reserve(points_.size() + 1);
    Vec2 head = GetNode().WorldPosition().xy();
    // Joins the strip to the node between stored points; without emitting, the strip stays behind.
    if (emitting) {
        pts.push_back(head);
        ages.push_back(0);
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        pts.push_back(it->pos);
        ages.push_back(static_cast<float>(now - it->born));
    }
    if (pts.size() < 2) return;
    // The strip asks by length; map length back to age so width and colour follow the time.
    std::vector<float> along(pts.size(), 0);
    for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vec2::Distance(pts[i - 1], pts[i]);
    float total = along.back();
    // With ages 0, 0.1, 0.4 at lengths 0, 1, 2 and `time` 0.5, t 0.75 is length 1.5, age 0.25,
    // result 0.5.
    auto ageAt = [&](float t) {
        float d = t * total;
        for (size_t i = 1; i < pts.size(); ++i)
            if (d <= along[i]) {
                float span = along[i] - along[i - 1];
                // Coinciding points, such as a head resting on the newest point, have span 0; the
                // test avoids dividing by it.
                float f = span > 0 ? (d - along[i - 1]) / span : 0;
                return Clamp01(Lerp(ages[i - 1], ages[i], f) / time);
            }
        return Clamp01(ages.back() / time);
    };
    out.AddStrip(
        pts, [&](float t) { return widthCurve.Evaluate(ageAt(t)) * widthMultiplier; },
        [&](float t) { return colorGradient.Evaluate(ageAt(t)); });
}

}  // namespace engine
