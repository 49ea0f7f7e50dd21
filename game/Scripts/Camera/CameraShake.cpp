/*
 * Moves its node by random offsets around a rest position that OnStart records once. StartShake
 * resets the timer, and OnFrame applies the offsets until the duration has passed, then puts the
 * node back.
 */
#include "game/Scripts/Camera/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"

namespace game {

void RegisterCameraShake(engine::TypeRegistry& types) {
    engine::RegisterComponent<CameraShake>(types, "CameraShake", [](auto& r) {
        r.Field("duration", &CameraShake::duration);
        r.Field("magnitude", &CameraShake::magnitude);
        r.Field("shakeCurve", &CameraShake::shakeCurve);
        r.Field("playOnStart", &CameraShake::playOnStart);
    });
}

void CameraShake::OnStart() {
    initialPosition = GetNode().LocalPosition();
    if (playOnStart) StartShake();
}

void CameraShake::StartShake(std::optional<float> customDuration, std::optional<float> customMagnitude) {
    if (customDuration) duration = *customDuration;
    if (customMagnitude) magnitude = *customMagnitude;
    elapsedTime = 0;
    isShaking = true;
}

void CameraShake::OnFrame() {
    if (!isShaking) return;
    elapsedTime += engine::Time::DeltaTime();
    // A duration of zero or less ends the shake on its first frame.
    float t = duration > 0 ? elapsedTime / duration : 1;
    if (t < 1) {
        float s = shakeCurve.Evaluate(t) * magnitude;
        float u = engine::Random::Value();
        float v = engine::Random::Value();
        // Maps each random value from 0..1 to -s..s: with s = 0.1, u = 0.75 gives 0.05. Offsets
        // start from initialPosition, so they do not add up over frames.
        GetNode().SetLocalPosition(
            {initialPosition.x + (2 * u - 1) * s, initialPosition.y + (2 * v - 1) * s, initialPosition.z});
    } else {
        isShaking = false;
        GetNode().SetLocalPosition(initialPosition);
    }
}

}  // namespace game
