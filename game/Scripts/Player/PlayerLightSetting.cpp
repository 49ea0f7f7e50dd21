/*
 * Darkens the player's light on one event and fades it back on another. Both events carry a single
 * float: for the dim it is the intensity to set, for the return the length of the fade. The dim
 * stores the brightness the light had, and the fade routine climbs back to that stored value over
 * several frames. Listeners are held only between enable and disable.
 */
#include "game/Scripts/Player/PlayerLightSetting.h"

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/render/Light2D.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterPlayerLightSetting(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerLightSetting>(types, "PlayerLightSetting", [](auto& r) {
        r.Field("lightIntensity", &PlayerLightSetting::lightIntensity);
    });
}

namespace {
using FloatAction = engine::Callback<void(float)>;
}

void PlayerLightSetting::OnCreate() {
    playerLight = Find<engine::Light2D>();
}

void PlayerLightSetting::OnEnable() {
    EventCenter& events = EventCenter::Instance();
    events.AddEventListener(Events::PlayerLightDim,
                            FloatAction::Bind(this, &PlayerLightSetting::SetPlayerLightIntensity));
    events.AddEventListener(Events::PlayerLightReturn,
                            FloatAction::Bind(this, &PlayerLightSetting::PlayerLightReturn));
}

void PlayerLightSetting::OnDisable() {
    // Once the event centre is gone there is nothing to unsubscribe from.
    if (!EventCenter::Exists()) return;
    EventCenter& events = EventCenter::Instance();
    events.RemoveEventListener(Events::PlayerLightDim,
                               FloatAction::Bind(this, &PlayerLightSetting::SetPlayerLightIntensity));
    events.RemoveEventListener(Events::PlayerLightReturn,
                               FloatAction::Bind(this, &PlayerLightSetting::PlayerLightReturn));
}

void PlayerLightSetting::SetPlayerLightIntensity(float value) {
    if (!playerLight) return;
    // Only the first dim stores the brightness. With a light at 0.8, dimming to 0 twice keeps 0.8;
    // storing each time would make 0 the value to return to.
    if (!restIntensity_) restIntensity_ = playerLight->Intensity();
    playerLight->SetIntensity(value);
}

void PlayerLightSetting::PlayerLightReturn(float duration) {
    StartRoutine(LightReturn(duration));
}

float PlayerLightSetting::Intensity() const {
    return playerLight ? playerLight->Intensity() : 0.0f;
}

engine::Routine PlayerLightSetting::LightReturn(float duration) {
    // Back to the light's own authored brightness, not to full: it would stay brighter for good.
    const float rest = restIntensity_ ? *restIntensity_ : Intensity();
    float elapsed = 0;
    // A duration of zero or less skips the loop, so the division below never meets zero.
    while (elapsed < duration) {
        // Steps of progress, not of time: while time stands the light must stand too.
        if (engine::Time::DeltaTime() <= 0) {
            co_await engine::NextFrame{};
            continue;
        }
        elapsed += engine::Time::DeltaTime();
        // With a duration of 2, one second in gives k = 0.5 and a step of at most 0.125 this
        // frame.
        float k = elapsed / duration;
        // Slowly at first: the step grows with the cube of the time passed.
        if (playerLight)
            playerLight->SetIntensity(engine::MoveTowards(playerLight->Intensity(), rest, k * k * k));
        co_await engine::NextFrame{};
    }
}

}  // namespace game
