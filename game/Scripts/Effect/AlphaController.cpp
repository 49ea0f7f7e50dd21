/*
 * Fades a set of sprites to a common alpha over time. FadeIn, FadeOut and FadeTo all lead to
 * StartFade, which saves the current alphas, stops a running fade and starts FadeRoutine, which
 * moves the sprites a step each frame. currentRoutine marks a fade in progress, and Interrupt uses
 * it with the saved alphas to undo one.
 */
#include "game/Scripts/Effect/AlphaController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"

namespace game {

void RegisterAlphaController(engine::TypeRegistry& types) {
    engine::RegisterComponent<AlphaController>(types, "AlphaController", [](auto& r) {
        r.Field("autoCollectSprites", &AlphaController::autoCollectSprites);
        r.Field("includeInactive", &AlphaController::includeInactive);
        r.Field("defaultCurve", &AlphaController::defaultCurve);
    });
}

void AlphaController::OnCreate() {
    if (autoCollectSprites) CollectAllSprites();
}

void AlphaController::CollectAllSprites() {
    sprites.clear();
    for (engine::Sprite* s : GetNode().FindAllInChildren<engine::Sprite>(includeInactive))
        sprites.push_back(s);
}

// Differs from FadeOut only in the header's default target, 1 against 0; both start from the
// alphas the sprites have now.
void AlphaController::FadeIn(float duration, std::optional<engine::Curve> curve, float targetAlpha,
                             Done onComplete) {
    StartFade(targetAlpha, duration, std::move(curve), std::move(onComplete));
}

void AlphaController::FadeOut(float duration, std::optional<engine::Curve> curve, float targetAlpha,
                              Done onComplete) {
    StartFade(targetAlpha, duration, std::move(curve), std::move(onComplete));
}

void AlphaController::FadeTo(float targetAlpha, float duration, std::optional<engine::Curve> curve,
                             Done onComplete) {
    StartFade(targetAlpha, duration, std::move(curve), std::move(onComplete));
}

void AlphaController::StartFade(float targetAlpha, float duration, std::optional<engine::Curve> curve,
                                Done onComplete) {
    engine::Curve use = curve ? std::move(*curve) : defaultCurve;
    // Covers a component whose automatic collection is off or found nothing, though a list filled
    // by hand is kept.
    if (sprites.empty()) CollectAllSprites();
    interruptRestoreAlpha.clear();
    // Saved anew for each fade: if one is replaced when a sprite is at 0.5, a later Interrupt
    // returns it to 0.5, not to its alpha before the first fade.
    for (auto& s : sprites)
        if (s) interruptRestoreAlpha.push_back({s, s->color.a});
    if (currentRoutine) StopRoutine(std::exchange(currentRoutine, {}));
    // Finishes within this call, callback included, so IsFading does not turn true and nothing is
    // divided by a zero duration.
    if (duration <= 0) {
        SetAll(targetAlpha);
        if (onComplete) onComplete();
        return;
    }
    currentRoutine = StartRoutine(FadeRoutine(targetAlpha, duration, std::move(use), std::move(onComplete)));
}

engine::Routine AlphaController::FadeRoutine(float targetAlpha, float duration, engine::Curve curve,
                                             Done onComplete) {
    float elapsed = 0;
    std::vector<std::pair<engine::Ref<engine::Sprite>, float>> start;
    // Each sprite keeps its own starting alpha, so sprites that begin at different values arrive
    // together.
    for (auto& s : sprites)
        if (s) start.push_back({s, s->color.a});
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        float u = engine::Clamp01(elapsed / duration);
        float k = engine::Clamp01(curve.Evaluate(u));
        // From 1 to 0 over 1 s on a straight curve, k is 0.25 after 0.25 s and alpha is 0.75. The
        // reference is tested each frame because a sprite may be destroyed during the fade.
        for (auto& [s, from] : start)
            if (s) s->color.a = from + (targetAlpha - from) * k;
        co_await engine::NextFrame{};
    }
    // The curve need not end at 1, so the target is set outright.
    SetAll(targetAlpha);
    // Cleared before the callback, which may start another fade; clearing it afterwards would lose
    // the new handle.
    currentRoutine = {};
    if (onComplete) onComplete();
}

void AlphaController::SetAll(float alpha) {
    for (auto& s : sprites)
        if (s) s->color.a = alpha;
}

void AlphaController::Interrupt() {
    // A fade that has finished is not undone; only its saved alphas are dropped.
    if (currentRoutine) {
        StopRoutine(std::exchange(currentRoutine, {}));
        for (auto& [s, alpha] : interruptRestoreAlpha)
            if (s) s->color.a = alpha;
    }
    interruptRestoreAlpha.clear();
}

}  // namespace game
