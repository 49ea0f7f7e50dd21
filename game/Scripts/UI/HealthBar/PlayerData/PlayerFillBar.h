#pragma once
// The player's health and ShaQi bars: each event eases the fill toward the new fraction within a
// fixed time, on game time. Eases are not stopped by newer ones; the one that ends last leaves its
// target.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/UI/HealthBar/FillEasing.h"

namespace game {

engine::Routine MoveFill(engine::Ref<engine::UIImage> image, float target, float duration);

// One ease of MoveFill, a step at a time (see FillEasing).
struct FillMove {
    engine::Ref<engine::UIImage> image;
    float target;
    float duration;
    float elapsed = 0;
    bool Step();
};

class PlayerHealthFillBar : public engine::Component {
public:
    engine::Ref<engine::UIImage> healthBar;
    float changeHealthDuration = 0.25f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateHealthBar(float healthPercent);
    engine::Routine HealthCange(float healthPercent) {
        return MoveFill(healthBar, healthPercent, changeHealthDuration);
    }

private:
    FillEasing<FillMove> easing_;
};

class PlayerShaqiFillBar : public engine::Component {
public:
    engine::Ref<engine::UIImage> shaqiBar;
    float changeShaqiDuration = 0.25f;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void UpdateShaqiBar(float shaqiPercent);
    engine::Routine ShaqiCange(float shaqiPercent) {
        return MoveFill(shaqiBar, shaqiPercent, changeShaqiDuration);
    }

private:
    FillEasing<FillMove> easing_;
};

}  // namespace game
