#pragma once
// A trail left by its node as it moves: a point every `minVertexDistance`, each living `time`
// seconds of game time. Width (curve × multiplier) and colour run from the head (t 0) to the tail
// (t 1). Disabling the component hides the trail and forgets its points.
#include <vector>

#include "engine/core/Curve.h"
#include "engine/render/Drawable.h"
#include "engine/render/Gradient.h"

namespace engine {

class Trail : public Drawable {
public:
    float time = 0.5f;
    Curve widthCurve = Curve::Constant(1);
    float widthMultiplier = 0.2f;
    Gradient colorGradient;
    float minVertexDistance = 0.1f;
    bool emitting = true;

    void Clear() { points_.clear(); }
    int PointCount() const { return static_cast<int>(points_.size()); }

    void OnEnable() override { Clear(); }
    void OnDisable() override { Clear(); }
    void OnLateFrame() override;
    void Submit(DrawList& out) override;

private:
    struct Point {
        Vec2 pos;
        double born;
    };
    std::vector<Point> points_;  // oldest first
};

}  // namespace engine
