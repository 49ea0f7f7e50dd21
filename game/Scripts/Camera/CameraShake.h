#pragma once
// A self-contained positional shake of the object it sits on, on scaled time.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"

namespace game {

class CameraShake : public engine::Component {
public:
    float duration = 0.5f;
    float magnitude = 0.2f;
    engine::Curve shakeCurve = engine::Curve::Line(0, 1, 1, 0, engine::CurveInterp::EaseInOut);
    bool playOnStart = false;
    engine::Vec3 initialPosition;
    float elapsedTime = 0;
    bool isShaking = false;

    void OnStart() override;
    void OnFrame() override;
    // Given values replace the authored ones for this and later shakes.
    void StartShake(std::optional<float> customDuration = std::nullopt,
                    std::optional<float> customMagnitude = std::nullopt);
};

}  // namespace game
