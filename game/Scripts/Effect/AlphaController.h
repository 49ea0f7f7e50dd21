#pragma once
// Fades every sprite of a character together, remembering where a fade started so that an
// interrupted fade can put each sprite back.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"

namespace engine {
class Sprite;
}

namespace game {

class AlphaController : public engine::Component {
public:
    using Done = std::function<void()>;

    bool autoCollectSprites = true;
    bool includeInactive = true;
    engine::Curve defaultCurve = engine::Curve::Line(0, 0, 1, 1);
    std::vector<engine::Ref<engine::Sprite>> sprites;
    engine::RoutineHandle currentRoutine;
    // Each sprite's alpha when the last fade started.
    std::vector<std::pair<engine::Ref<engine::Sprite>, float>> interruptRestoreAlpha;

    void OnCreate() override;

    void CollectAllSprites();
    void FadeIn(float duration, std::optional<engine::Curve> curve = std::nullopt, float targetAlpha = 1,
                Done onComplete = {});
    void FadeOut(float duration, std::optional<engine::Curve> curve = std::nullopt, float targetAlpha = 0,
                 Done onComplete = {});
    void FadeTo(float targetAlpha, float duration, std::optional<engine::Curve> curve = std::nullopt,
                Done onComplete = {});
    void Interrupt();
    bool IsFading() const { return static_cast<bool>(currentRoutine); }

private:
    void StartFade(float targetAlpha, float duration, std::optional<engine::Curve> curve, Done onComplete);
    engine::Routine FadeRoutine(float targetAlpha, float duration, engine::Curve curve, Done onComplete);
    void SetAll(float alpha);
};

}  // namespace game
