#pragma once
// The minion's overhead health and ShaQi bars. The minion pushes fractions into them; they never
// read the minion. A bar shows its fraction on a fill image of its own node, or, on a world-space
// bar without one, as the horizontal scale of its node (a sprite pivoted at its left edge).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Scripts/UI/HealthBar/FillEasing.h"

namespace engine {
class UIImage;
}

namespace game {

// Where a bar shows its fill.
class Minion_1_FillBar : public engine::Component {
public:
    float FillAmount() const;
    void SetFillAmount(float fill);

protected:
    void FindImage();
    engine::Ref<engine::UIImage> image_;

private:
    float fill_ = 1;
};

class Minion_1_HealthFillBar : public Minion_1_FillBar {
public:
    engine::Ref<engine::UIImage> healthBar;

    void OnCreate() override;
    // At once: a hit shows in the frame it lands.
    void UpdateHealthBar(float healthPercent);
};

class Minion_1_ShaqiFillBar : public Minion_1_FillBar {
public:
    engine::Ref<engine::UIImage> shaqiBar;
    float changeShaqiDuration = 0.25f;

    void OnCreate() override;
    // Eases toward the fraction within changeShaqiDuration of game time. Earlier calls keep running;
    // they end earlier, so the last fraction sent is the one the bar is left at.
    void UpdateShaqiBar(float shaqiPercent);

private:
    struct Ease {
        Minion_1_ShaqiFillBar* bar;
        float target;
        float elapsed = 0;
        bool Step();
    };
    FillEasing<Ease> easing_;
};

}  // namespace game
