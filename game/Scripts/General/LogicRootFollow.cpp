/*
 * Copies the father's world position onto this node at creation, at start and on each frame until
 * PlayerDeath sets fatherDie. Enabling subscribes and clears that flag, so a re-enabled object
 * follows again.
 */
#include "game/Scripts/General/LogicRootFollow.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterLogicRootFollow(engine::TypeRegistry& types) {
    engine::RegisterComponent<LogicRootFollow>(types, "LogicRootFollow",
                                               [](auto& r) { r.Field("father", &LogicRootFollow::father); });
}

void LogicRootFollow::OnEnable() {
    EventCenter::Instance().AddEventListener(
        Events::PlayerDeath, engine::Callback<void()>::Bind(this, &LogicRootFollow::FatherDie));
    fatherDie = false;
}

void LogicRootFollow::OnDisable() {
    // The event centre may already be gone at shutdown, and then there is nothing to unsubscribe
    // from.
    if (!EventCenter::Exists()) return;
    EventCenter::Instance().RemoveEventListener(
        Events::PlayerDeath, engine::Callback<void()>::Bind(this, &LogicRootFollow::FatherDie));
}

void LogicRootFollow::Follow() {
    if (father) GetNode().SetWorldPosition(father->WorldPosition());
}

}  // namespace game
