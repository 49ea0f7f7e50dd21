#include "game/Scripts/Manager/GameManager.h"

#include "engine/physics/Physics.h"

#include <algorithm>

#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Manager/UIManager.h"

namespace game {

GameManager::GameManager() {
    MonoManager::Instance().AddUpdateEventListener(
        engine::Callback<void()>::Bind(this, &GameManager::Update));
    isMobile = touchControls;
    engine::Log::Warning(std::string("isMobile:") + (isMobile ? "True" : "False"));
}

void GameManager::StartUp() {
    engine::Engine::Get().time.targetFrameRate = 120;
}

void GameManager::Update() {
    if (isShadowing) SetPlayerEnemyCollision(true);
}

void GameManager::AddAttackingState(CharacterIndex characterIndex) {
    if (std::find(attackingCharacters.begin(), attackingCharacters.end(), characterIndex) !=
        attackingCharacters.end())
        return;
    attackingCharacters.push_back(characterIndex);
    UpdatePhysics2DCheckBox();
}

void GameManager::RemoveAttackingState(CharacterIndex characterIndex) {
    auto it = std::find(attackingCharacters.begin(), attackingCharacters.end(), characterIndex);
    if (it == attackingCharacters.end()) return;
    attackingCharacters.erase(it);
    UpdatePhysics2DCheckBox();
}

void GameManager::UpdatePhysics2DCheckBox() {
    SetPlayerEnemyCollision(isShadowing || attackingCharacters.empty());
}

void GameManager::PauseGame() {
    // The game stops as the menu appears, never without it: the time scale is 0 exactly while the
    // settings panel is open, and a panel that fails to load cannot leave the game frozen.
    UIManager::Instance().ShowPanel<BasePanel>(
        "SettingPanel", UILayer::Middle,
        engine::Callback<void()>::Lambda([] { TimeScaleMixer::Instance().SetPaused(true); }));
}

void GameManager::SetPlayerEnemyCollision(bool ignore) {
    // The one place the rule reaches physics: the layer matrix switch for "Player" and "Enemy".
    playerEnemyIgnored_ = ignore;
    engine::Physics::IgnoreLayerCollision("Player", "Enemy", ignore);
}

}  // namespace game
