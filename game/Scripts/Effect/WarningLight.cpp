/*
 * Runs a flash as a routine: fade up, hold, fade down, return to rest. PlayWarning starts it and
 * StopWarning cuts it short, with currentRoutine as the handle both share. FadeAll eases alpha,
 * intensity and width together and writes them through Apply, while OnLateFrame separately keeps
 * the node upright.
 */
#include "game/Scripts/Effect/WarningLight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/render/Light2D.h"

namespace game {

void RegisterWarningLight(engine::TypeRegistry& types) {
    engine::RegisterComponent<WarningLight>(types, "WarningLight", [](auto& r) {
        r.Field("maxAlpha", &WarningLight::maxAlpha);
        r.Field("maxIntensity", &WarningLight::maxIntensity);
        r.Field("maxScaleX", &WarningLight::maxScaleX);
        r.Field("raiseUpDuration", &WarningLight::raiseUpDuration);
        r.Field("maxDuration", &WarningLight::maxDuration);
        r.Field("raiseDownDuration", &WarningLight::raiseDownDuration);
        r.Field("dontPlay", &WarningLight::dontPlay);
    });
}

void WarningLight::OnCreate() {
    flashLight = Find<engine::Light2D>();
    initialScale = {1, 1, 1};
    initialIntensity = 1;
    initialAlpha = 0;
}

void WarningLight::OnEnable() {
    PlayWarning();
}

void WarningLight::OnLateFrame() {
    // The light never tilts with its owner; its width still follows the owner's facing.
    float world = GetNode().WorldRotation();
    // Taking the world angle off the local one cancels the parents' turn: under an owner at 30
    // degrees, a local 0 becomes -30.
    if (world != 0) GetNode().SetLocalRotation(GetNode().LocalRotation() - world);
}

void WarningLight::PlayWarning() {
    // Tested only when a flash starts; setting it during a flash does not end that flash.
    if (dontPlay) return;
    // Two flashes running at once would both write the light each frame, so the old one ends
    // first.
    if (currentRoutine) StopRoutine(currentRoutine);
    currentRoutine = StartRoutine(Flash());
}

void WarningLight::StopWarning() {
    if (currentRoutine) StopRoutine(currentRoutine);
    currentRoutine = {};
    if (flashLight) ResetToRest();
}

bool WarningLight::IsFlashing() const {
    // A handle alone does not prove that the routine still runs, so the scheduler is asked as
    // well.
    return currentRoutine && engine::Engine::Get().Routines().IsRunning(currentRoutine);
}

engine::Routine WarningLight::Flash() {
    // With the default durations a flash takes about 0.2 + 0.1 + 0.2 = 0.5 seconds.
    co_await FadeAll(0, maxAlpha, initialIntensity, maxIntensity, initialScale.x, maxScaleX, raiseUpDuration);
    co_await engine::Seconds(maxDuration);
    co_await FadeAll(maxAlpha, 0, maxIntensity, initialIntensity, maxScaleX, initialScale.x,
                     raiseDownDuration);
    ResetToRest();
    currentRoutine = {};
}

engine::Routine WarningLight::FadeAll(float a0, float a1, float i0, float i1, float s0, float s1,
                                      float duration) {
    float elapsed = 0;
    // A duration of zero skips the loop, which avoids the division and goes straight to the end
    // values.
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        float u = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // Eases in and out: a quarter of the way, k is 0.0625 * 2.5, about 0.16, so an intensity
        // going from 1 to 2 stands at 1.16.
        float k = u * u * (3 - 2 * u);
        Apply(a0 + (a1 - a0) * k, i0 + (i1 - i0) * k, s0 + (s1 - s0) * k);
        co_await engine::NextFrame{};
    }
    Apply(a1, i1, s1);
}

void WarningLight::ResetToRest() {
    if (flashLight) {
        engine::Color c = flashLight->GetColor();
        c.a = initialAlpha;
        flashLight->SetColor(c);
        flashLight->SetIntensity(initialIntensity);
    }
    GetNode().SetLocalScale(initialScale);
}

void WarningLight::Apply(float alpha, float intensity, float scaleX) {
    if (flashLight) {
        // Only alpha changes: a light authored in another colour keeps it.
        engine::Color c = flashLight->GetColor();
        c.a = alpha;
        flashLight->SetColor(c);
        flashLight->SetIntensity(intensity);
    }
    GetNode().SetLocalScale({scaleX, initialScale.y, initialScale.z});
}

}  // namespace game
