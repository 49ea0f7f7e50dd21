/*
 * Prepares the two weapon sets' gauges at start and tracks the set in hand and the one before it.
 * A successful switch announces the new weapon state for the icon.
 */
#include "game/Scripts/Player/PlayerWeapon.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/resources/Record.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterPlayerWeapon(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerWeapon>(types, "PlayerWeapon", [](auto& r) {
        r.Field("stand_SO", &PlayerWeapon::stand_SO);
        r.Field("weapon_1_SO", &PlayerWeapon::weapon_1_SO);
        r.Field("weapon_2_SO", &PlayerWeapon::weapon_2_SO);
    });
}

void PlayerWeapon::OnStart() {
    // The stand set is filled by the player when its panel is shown.
    if (weapon_1_SO) weapon_1_SO->InitShaQiValue();
    if (weapon_2_SO) weapon_2_SO->InitShaQiValue();
}

void PlayerWeapon::SwitchWeaponSO(std::shared_ptr<WeaponSO> newWeaponSO) {
    if (!newWeaponSO) {
        engine::Log::Error("PlayerWeapon on '" + GetNode().Name() + "': no weapon set to switch to");
        return;
    }
    // Choosing the set already in hand must not overwrite lastWeaponSO, or the way back to the
    // previous weapon would be lost.
    if (newWeaponSO == currentWeaponSO) return;
    // With A in hand and B before it, passing lastWeaponSO makes B current and A last; a reference
    // parameter would turn into A here.
    lastWeaponSO = currentWeaponSO;
    currentWeaponSO = newWeaponSO;
    EventCenter::Instance().EventTrigger(Events::WeaponIconUpdate, currentWeaponSO->weaponState);
}

}  // namespace game
