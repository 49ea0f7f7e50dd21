/*
 * Health and ShaQi events from EventCenter move the player's bar images toward the fraction sent.
 * Each bar listens between OnEnable and OnDisable and hands every event to its FillEasing as a
 * FillMove. MoveFill runs the same ease as a routine of its own.
 */
#include "game/Scripts/UI/HealthBar/PlayerData/PlayerFillBar.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterPlayerHealthFillBar(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerHealthFillBar>(types, "PlayerHealthFillBar", [](auto& r) {
        r.Field("changeHealthDuration", &PlayerHealthFillBar::changeHealthDuration);
    });
}
void RegisterPlayerShaqiFillBar(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerShaqiFillBar>(types, "PlayerShaqiFillBar", [](auto& r) {
        r.Field("changeShaqiDuration", &PlayerShaqiFillBar::changeShaqiDuration);
    });
}

// The parameters are taken by value because the routine outlives the call that starts it. A
// duration of zero skips the loop and sets the target without waiting a frame.
engine::Routine MoveFill(engine::Ref<engine::UIImage> image, float target, float duration) {
    float elapsed = 0;
    while (elapsed < duration) {
        float dt = engine::Time::DeltaTime();
        elapsed += dt;
        // The step bound grows with the time spent, so any change settles within the duration.
        // A paused frame moves nothing: the bars hold while the game stands still.
        float t = duration > 0 ? elapsed / duration : 1;
        if (image && dt > 0) {
            float fill = image->fillAmount;
            image->fillAmount = std::fabs(target - fill) <= t ? target : fill + (target > fill ? t : -t);
        }
        co_await engine::NextFrame{};
    }
    if (image) image->fillAmount = target;
}

bool FillMove::Step() {
    // The negation of MoveFill's loop condition, so both end on the same step.
    if (!(elapsed < duration)) {
        if (image) image->fillAmount = target;
        return true;
    }
    float dt = engine::Time::DeltaTime();
    elapsed += dt;
    float t = duration > 0 ? elapsed / duration : 1;
    if (image && dt > 0) {
        float fill = image->fillAmount;
        // With a duration of 0.5 and frames of 0.1 s, a fall from 1 to 0.5 first moves by 0.2 to
        // 0.8; the next bound, 0.4, covers the remaining 0.3 and lands on 0.5.
        image->fillAmount = std::fabs(target - fill) <= t ? target : fill + (target > fill ? t : -t);
    }
    return false;
}

namespace {
// Adding and removing both build their callback here, from the same object and method, so that the
// removal names the listener that was added.
template <class C>
engine::Callback<void(float)> Listener(C* self, void (C::*method)(float)) {
    return engine::Callback<void(float)>::Bind(self, method);
}
}  // namespace

void PlayerHealthFillBar::OnCreate() {
    healthBar = GetNode().Find<engine::UIImage>();
}
void PlayerHealthFillBar::OnEnable() {
    EventCenter::Instance().AddEventListener(Events::PlayerHealthUpdate,
                                             Listener(this, &PlayerHealthFillBar::UpdateHealthBar));
}
void PlayerHealthFillBar::OnDisable() {
    // At teardown the event centre may be gone before the bar, and then there is nothing left to
    // unregister from.
    if (EventCenter::Exists())
        EventCenter::Instance().RemoveEventListener(Events::PlayerHealthUpdate,
                                                    Listener(this, &PlayerHealthFillBar::UpdateHealthBar));
}
void PlayerHealthFillBar::UpdateHealthBar(float healthPercent) {
    // Eases still running are not cancelled. With an unchanged duration the earlier ones end
    // earlier, so the bar settles on the last fraction sent.
    easing_.Add(*this, FillMove{healthBar, healthPercent, changeHealthDuration});
}

void PlayerShaqiFillBar::OnCreate() {
    shaqiBar = GetNode().Find<engine::UIImage>();
}
void PlayerShaqiFillBar::OnEnable() {
    EventCenter::Instance().AddEventListener(Events::PlayerShaQiUpdate,
                                             Listener(this, &PlayerShaqiFillBar::UpdateShaqiBar));
}
void PlayerShaqiFillBar::OnDisable() {
    if (EventCenter::Exists())
        EventCenter::Instance().RemoveEventListener(Events::PlayerShaQiUpdate,
                                                    Listener(this, &PlayerShaqiFillBar::UpdateShaqiBar));
}
void PlayerShaqiFillBar::UpdateShaqiBar(float shaqiPercent) {
    easing_.Add(*this, FillMove{shaqiBar, shaqiPercent, changeShaqiDuration});
}

}  // namespace game
