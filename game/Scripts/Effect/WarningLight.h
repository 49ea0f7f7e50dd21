#pragma once
// A minion's telegraph: a 2D light that swells, holds and fades each time its object is switched on,
// unless the owner has suppressed it. The attack animations switch the object on at the moment of
// the telegraph; the owner's attack state lifts the suppression and its hurt and death stop it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Light2D;
}

namespace game {

class WarningLight : public engine::Component {
public:
    engine::Ref<engine::Light2D> flashLight;
    engine::RoutineHandle currentRoutine;
    float maxAlpha = 1;
    float maxIntensity = 2;
    float maxScaleX = 1.5f;
    float raiseUpDuration = 0.2f;
    float maxDuration = 0.1f;
    float raiseDownDuration = 0.2f;
    bool dontPlay = false;
    // The rest values are fixed, not read from the authored light.
    engine::Vec3 initialScale{1, 1, 1};
    float initialIntensity = 1;
    float initialAlpha = 0;

    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;

    void PlayWarning();
    // Ends a flash at once and puts the light back to rest.
    void StopWarning();
    bool IsFlashing() const;

private:
    engine::Routine Flash();
    engine::Routine FadeAll(float a0, float a1, float i0, float i1, float s0, float s1, float duration);
    void ResetToRest();
    void Apply(float alpha, float intensity, float scaleX);
};

}  // namespace game
