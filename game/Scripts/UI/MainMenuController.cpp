#include "game/Scripts/UI/MainMenuController.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/UIManager.h"

namespace game {

SHAQI_REGISTER_COMPONENT(MainMenuController, [](auto&) {});

void MainMenuController::OnStart() {
    UIManager::Instance().ShowPanel<BasePanel>("MainMenuPanel", UILayer::Middle);
}

}  // namespace game
