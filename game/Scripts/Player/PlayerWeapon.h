#pragma once
// The player's three weapon data sets and which of them is in hand.
#include <memory>

#include "engine/core/Component.h"
#include "game/Scripts/DataAssets/WeaponSO.h"

namespace game {

class PlayerWeapon : public engine::Component {
public:
    std::shared_ptr<WeaponSO> currentWeaponSO;
    std::shared_ptr<WeaponSO> lastWeaponSO;
    std::shared_ptr<WeaponSO> stand_SO, weapon_1_SO, weapon_2_SO;

    void OnStart() override;
    void SwitchWeaponSO(std::shared_ptr<WeaponSO> newWeaponSO);  // by value: callers pass lastWeaponSO
};

}  // namespace game
