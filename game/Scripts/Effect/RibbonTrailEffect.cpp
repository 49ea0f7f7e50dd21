/*
 * Each late frame a sine wave sets this node's local position around the one recorded at start,
 * and the trail found through the node draws the motion. The setting and the death flag together
 * decide whether the trail shows. The listener for the player's death is held only while the
 * component is enabled.
 */
#include "game/Scripts/Effect/RibbonTrailEffect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/render/Trail.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

void RegisterRibbonTrailEffect(engine::TypeRegistry& types) {
    engine::RegisterComponent<RibbonTrailEffect>(types, "RibbonTrailEffect", [](auto& r) {
        r.Field("amplitude", &RibbonTrailEffect::amplitude);
        r.Field("frequency", &RibbonTrailEffect::frequency);
        r.Field("decay", &RibbonTrailEffect::decay);
        r.Field("offsetSpeed", &RibbonTrailEffect::offsetSpeed);
    });
}

void RibbonTrailEffect::OnEnable() {
    EventCenter::Instance().AddEventListener(
        Events::PlayerDeath, engine::Callback<void()>::Bind(this, &RibbonTrailEffect::PlayerDie));
}

void RibbonTrailEffect::OnDisable() {
    if (!EventCenter::Exists()) return;
    EventCenter::Instance().RemoveEventListener(
        Events::PlayerDeath, engine::Callback<void()>::Bind(this, &RibbonTrailEffect::PlayerDie));
}

void RibbonTrailEffect::OnStart() {
    trail = Find<engine::Trail>();
    // The death flag counts here too, so a death reported before the start keeps the trail hidden.
    if (trail) trail->SetEnabled(SettingManager::openTrailEffect && !dead_);
    baseLocalPos = GetNode().LocalPosition();
}

void RibbonTrailEffect::OnLateFrame() {
    // The switch is read every frame: off, the trail is hidden at once; on again, it starts afresh.
    const bool show = SettingManager::openTrailEffect && !dead_;
    if (trail && trail->Enabled() != show) trail->SetEnabled(show);
    // With the switch off the phase stands still and the node keeps its last offset.
    if (!SettingManager::openTrailEffect) return;
    offsetTime += engine::Time::DeltaTime() * offsetSpeed;
    float w = std::sin(offsetTime * frequency);
    float life = trail ? trail->time : 0;
    // With decay 2 and a trail time of 1 this is exp(-1), about 0.37, so an amplitude of 0.25
    // swings about 0.09 each way.
    float d = std::exp(-decay * life * 0.5f);
    float rad = GetNode().WorldRotation() * engine::kDegToRad;
    engine::Vec3 up{-std::sin(rad), std::cos(rad), 0};
    GetNode().SetLocalPosition(baseLocalPos + up * (amplitude * w * d));
}

void RibbonTrailEffect::PlayerDie() {
    dead_ = true;
    if (trail) trail->SetEnabled(false);
}

}  // namespace game
