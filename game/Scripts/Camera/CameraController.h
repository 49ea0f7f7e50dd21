#pragma once
// The scene's camera driver: glides toward a weighted point between the player and the enemies it
// knows, shakes on request and can freeze time for a moment on a hit.
#include <optional>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Canvas.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class CameraController : public SingletonMono<CameraController> {
public:
    static constexpr float kLetterboxAspect = 16.0f / 9.0f;

    std::vector<engine::Ref<engine::Node>> lookTargets;  // [0] is the player
    engine::Vec3 followOffset{0, 0, -10};
    float playerWeight = 0.8f;
    float enemyWeight = 0.2f;
    float lookAheadDistance = 2;
    bool enableLookAhead = true;
    float defaultDuration = 0.3f;
    float defaultMagnitude = 0.4f;
    engine::Vec2 shakeDirection{1, 0};
    float randomness = 0.3f;
    engine::Curve shakeCurve = engine::Curve::Line(0, 1, 1, 0, engine::CurveInterp::EaseInOut);
    bool enableHitStop = true;
    float hitStopDuration = 0.08f;  // real seconds
    float hitStopTimeScale = 0;
    float cameraMoveSpeed = 7;
    bool playOnStart = false;
    engine::Vec3 smoothVelocity;
    float shakeElapsed = 0, shakeDuration = 0, shakeMagnitude = 0;
    engine::Vec2 currentShakeOffset;
    bool isShaking = false, isHitStopping = false;

    void OnStart() override;
    void OnLateFrame() override;
    void OnDisable() override;

    // Zero magnitude or duration take the defaults; no direction (or a zero one) keeps the last.
    void StartShake(float magnitude = 0, std::optional<engine::Vec2> direction = std::nullopt,
                    float duration = 0, bool withHitStop = false);
    void StopShake();
    void UpdateFollowOffset(int dir);
    void AddLookTarget(engine::Node* newTarget);
    void RemoveLookTarget(engine::Node* newTarget);

    // The trace's "camera": where the camera is and what it follows.
    static void AddTraceSection();

    // The viewport that letterboxes a screen of aspect `a` to 16:9 (bars above and below only).
    static engine::Rect LetterboxRect(float a);

private:
    void StepShake();
    engine::Routine HitStop();
    engine::RoutineHandle hitStopRoutine_;
    engine::Vec2 appliedShake_;  // the shake offset the camera was placed at last
};

}  // namespace game
