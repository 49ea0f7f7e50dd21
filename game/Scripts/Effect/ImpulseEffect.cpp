/*
 * Finds one particle emitter and, while enabled, replays it on each ShaQiBreakImpulse event, using
 * the event's number as the yaw.
 */
#include "game/Scripts/Effect/ImpulseEffect.h"

#include "engine/core/Reflect.h"
#include "engine/render/Particles.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterImpulseEffect(engine::TypeRegistry& types) {
    engine::RegisterComponent<ImpulseEffect>(types, "ImpulseEffect", [](auto&) {});
}

void ImpulseEffect::OnCreate() {
    impulseEffect = Find<engine::ParticleEmitter>();
}

void ImpulseEffect::OnEnable() {
    EventCenter::Instance().AddEventListener(
        Events::ShaQiBreakImpulse, engine::Callback<void(float)>::Bind(this, &ImpulseEffect::PlayEffect));
}

void ImpulseEffect::OnDisable() {
    // Does not touch the event center when it is already gone at teardown.
    if (!EventCenter::Exists()) return;
    EventCenter::Instance().RemoveEventListener(
        Events::ShaQiBreakImpulse, engine::Callback<void(float)>::Bind(this, &ImpulseEffect::PlayEffect));
}

void ImpulseEffect::PlayEffect(float angle) {
    // OnCreate may have found no emitter, in which case the event is ignored.
    if (!impulseEffect) return;
    // Only the turn about the vertical axis changes; the node's own roll stays.
    impulseEffect->yaw = angle;
    impulseEffect->Play();
}

}  // namespace game
