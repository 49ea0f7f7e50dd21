#pragma once
// One icon per weapon set, shown only while that set is drawn.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/DataAssets/WeaponSO.h"

namespace game {

class WeaponIcon : public engine::Component {
public:
    WeaponState currentWeaponIcon = WeaponState::Weapon1;
    engine::Ref<engine::UIImage> weaponIcon;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void ChangeWeaponIcon(WeaponState newWeaponIcon);
};

}  // namespace game
