/*
 * Registers the component by name and, on start, asks the UI manager for the main menu panel on
 * the middle layer.
 */
#include "game/Scripts/UI/MainMenuController.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/UIManager.h"

namespace game {

void RegisterMainMenuController(engine::TypeRegistry& types) {
    engine::RegisterComponent<MainMenuController>(types, "MainMenuController", [](auto&) {});
}

void MainMenuController::OnStart() {
    UIManager::Instance().ShowPanel<BasePanel>("MainMenuPanel", UILayer::Middle);
}

}  // namespace game
