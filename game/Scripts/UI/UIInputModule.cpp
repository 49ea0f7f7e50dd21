/*
 * Creates its controls on the first enable and keeps them, lends their UI map to the interface
 * system while enabled, and withdraws it on disable if that system still exists.
 */
#include "game/Scripts/UI/UIInputModule.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UISystem.h"

namespace game {

void RegisterUIInputModule(engine::TypeRegistry& types) {
    engine::RegisterComponent<UIInputModule>(types, "UIInputModule", [](auto&) {});
}

void UIInputModule::OnEnable() {
    if (!controls_) controls_ = std::make_unique<PlayerInputControl>();
    engine::UISystem::Get().UseActionMap(&controls_->UI().Get());
}

void UIInputModule::OnDisable() {
    if (auto* ui = engine::UISystem::Find()) ui->UseActionMap(nullptr);
}

}  // namespace game
