/*
 * Fractions end up in SetFillAmount, which writes to an image or to the node's x scale. Health
 * goes there directly, while ShaQi passes through an Ease that FillEasing steps once a frame.
 * OnCreate has to run first, since FindImage chooses the output and reads the starting fill.
 */
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_FillBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIImage.h"

namespace game {

void RegisterMinion_1_HealthFillBar(engine::TypeRegistry& types) {
    engine::RegisterComponent<Minion_1_HealthFillBar>(types, "Minion_1_HealthFillBar", [](auto&) {});
}
void RegisterMinion_1_ShaqiFillBar(engine::TypeRegistry& types) {
    engine::RegisterComponent<Minion_1_ShaqiFillBar>(types, "Minion_1_ShaqiFillBar", [](auto& r) {
        r.Field("changeShaqiDuration", &Minion_1_ShaqiFillBar::changeShaqiDuration);
    });
}

void Minion_1_FillBar::FindImage() {
    image_ = Find<engine::UIImage>();
    fill_ = image_ ? image_->fillAmount : std::clamp(GetNode().LocalScale().x, 0.0f, 1.0f);
}

float Minion_1_FillBar::FillAmount() const {
    return image_ ? image_->fillAmount : fill_;
}

void Minion_1_FillBar::SetFillAmount(float fill) {
    fill_ = std::clamp(fill, 0.0f, 1.0f);
    if (image_) {
        image_->SetFillAmount(fill_);
    } else {
        // Only x carries the fill; the node's height and depth scale are kept.
        engine::Vec3 s = GetNode().LocalScale();
        GetNode().SetLocalScale({fill_, s.y, s.z});
    }
}

void Minion_1_HealthFillBar::OnCreate() {
    FindImage();
    healthBar = image_;
}

void Minion_1_HealthFillBar::UpdateHealthBar(float healthPercent) {
    SetFillAmount(healthPercent);
}

void Minion_1_ShaqiFillBar::OnCreate() {
    FindImage();
    shaqiBar = image_;
}

void Minion_1_ShaqiFillBar::UpdateShaqiBar(float shaqiPercent) {
    easing_.Add(*this, Ease{this, shaqiPercent});
}

bool Minion_1_ShaqiFillBar::Ease::Step() {
    const float duration = bar->changeShaqiDuration;
    // Checked before time is added, so the exact target is set on the step after the duration is
    // spent. A duration of zero lands on the first step.
    if (elapsed >= duration) {
        bar->SetFillAmount(target);
        return true;
    }
    const float dt = engine::Time::DeltaTime();
    elapsed += dt;
    // A frame of standing time moves nothing: the bar holds while the game stands still.
    if (dt <= 0) return false;
    // The allowed movement grows with the time spent, so the bar eases in and settles in time.
    float step = duration > 0 ? elapsed / duration : 1;
    // With a duration of 0.25 and frames of 0.05 s, the steps are 0.2, 0.4 and 0.6, so a bar going
    // from 0 to 1 shows 0.2, 0.6 and 1.
    float fill = bar->FillAmount();
    bar->SetFillAmount(std::fabs(target - fill) <= step ? target : fill + (target > fill ? step : -step));
    return false;
}

}  // namespace game
