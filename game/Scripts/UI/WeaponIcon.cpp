#include "game/Scripts/UI/WeaponIcon.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UIGraphic.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterWeaponIcon(engine::TypeRegistry& types) {
    engine::RegisterComponent<WeaponIcon>(
        types, "WeaponIcon", [](auto& r) { r.Field("currentWeaponIcon", &WeaponIcon::currentWeaponIcon); });
}

namespace {
// The icon shows or hides as a whole: its image and whatever is drawn on it.
void ShowIcon(engine::Node& node, bool show) {
    for (auto* g : node.FindAllInChildren<engine::UIGraphic>(true)) g->SetEnabled(show);
}

engine::Callback<void(WeaponState)> Listener(WeaponIcon* self) {
    return engine::Callback<void(WeaponState)>::Bind(self, &WeaponIcon::ChangeWeaponIcon);
}
}  // namespace

void WeaponIcon::OnCreate() {
    weaponIcon = GetNode().Find<engine::UIImage>();
}

void WeaponIcon::OnEnable() {
    // Hidden until the next change, even if its set is drawn.
    ShowIcon(GetNode(), false);
    EventCenter::Instance().AddEventListener(Events::WeaponIconUpdate, Listener(this));
}

void WeaponIcon::OnDisable() {
    if (EventCenter::Exists())
        EventCenter::Instance().RemoveEventListener(Events::WeaponIconUpdate, Listener(this));
}

void WeaponIcon::ChangeWeaponIcon(WeaponState newWeaponIcon) {
    ShowIcon(GetNode(), newWeaponIcon == currentWeaponIcon);
}

}  // namespace game
