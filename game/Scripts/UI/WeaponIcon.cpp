#include "game/Scripts/UI/WeaponIcon.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

SHAQI_REGISTER_COMPONENT(WeaponIcon, [](auto& r) { r.Field("currentWeaponIcon", &WeaponIcon::currentWeaponIcon); });

namespace {
engine::Callback<void(WeaponState)> Listener(WeaponIcon* self) {
    return engine::Callback<void(WeaponState)>::Bind(self, &WeaponIcon::ChangeWeaponIcon);
}
}  // namespace

void WeaponIcon::OnCreate() { weaponIcon = GetNode().Find<engine::UIImage>(); }

void WeaponIcon::OnEnable() {
    // Hidden until the next change, even if its set is drawn.
    if (weaponIcon) weaponIcon->SetEnabled(false);
    EventCenter::Instance().AddEventListener<WeaponState>("更新武器图标", Listener(this));
}

void WeaponIcon::OnDisable() {
    if (EventCenter::Exists()) EventCenter::Instance().RemoveEventListener<WeaponState>("更新武器图标", Listener(this));
}

void WeaponIcon::ChangeWeaponIcon(WeaponState newWeaponIcon) {
    if (weaponIcon) weaponIcon->SetEnabled(newWeaponIcon == currentWeaponIcon);
}

}  // namespace game
