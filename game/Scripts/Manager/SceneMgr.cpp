/*
 * Moves the game between scenes, either directly or behind a fade. TransitionToScene shows the
 * fade panel, and StartFade then hands that panel two callbacks: one clears away the old scene and
 * starts the load, the other opens the next scene's panels and music. Both choose by scene name,
 * so a name outside their lists changes no panels.
 */
#include "game/Scripts/Manager/SceneMgr.h"

#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/FadePanel.h"

namespace game {

namespace {
// The name and callback are taken by value because the routine outlives the call that made it;
// references could dangle after the first wait.
engine::Routine LoadRoutine(std::string sceneName, std::function<void()> callback, bool isOverride) {
    auto op = engine::Engine::Get().Scenes().LoadAsync(
        sceneName, isOverride ? engine::LoadMode::Single : engine::LoadMode::Additive);
    // A load that yields no operation ends here, and the callback is not run.
    if (!op) co_return;
    while (!op->isDone) co_await engine::NextFrame{};
    if (callback) callback();
}
}  // namespace

void SceneMgr::LoadScene(const std::string& sceneName, std::function<void()> action, bool isOverride) {
    engine::Engine::Get().Scenes().Load(sceneName,
                                        isOverride ? engine::LoadMode::Single : engine::LoadMode::Additive);
    if (action) action();
}

void SceneMgr::LoadSceneAsync(const std::string& sceneName, std::function<void()> callback, bool isOverride) {
    // Without a MonoController the routine is dropped, and the callback never runs.
    MonoManager::Instance().StartRoutine(LoadRoutine(sceneName, std::move(callback), isOverride));
}

void SceneMgr::TransitionToScene(const std::string& sceneFrom, const std::string& sceneToGo) {
    if (sceneFrom.empty() || sceneToGo.empty()) return;
    UIManager::Instance().ShowPanel<BasePanel>(
        "FadePanel", UILayer::System,
        engine::Callback<void()>::Lambda([this, sceneFrom, sceneToGo] { StartFade(sceneFrom, sceneToGo); }));
}

void SceneMgr::StartFade(const std::string& sceneFrom, const std::string& sceneToGo) {
    auto* fade = UIManager::Instance().GetPanel<FadePanel>("FadePanel");
    // Without the panel the transition stops here and the old scene stays loaded.
    if (!fade) return;
    fade->StartFade(
        [this, sceneFrom, sceneToGo] {
            // The screen is covered: the old scene's sounds and panels go, the next scene loads.
            AudioManager::Instance().ClearFXList();
            HidePanelInScene(sceneFrom);
            // The callback is empty because the fade's second callback opens the new panels; true
            // replaces the old scene instead of adding to it.
            LoadSceneAsync(sceneToGo, {}, true);
        },
        [this, sceneToGo] { ShowPanelInScene(sceneToGo); });
}

void SceneMgr::HidePanelInScene(const std::string& sceneFrom) {
    auto& ui = UIManager::Instance();
    if (sceneFrom == "MainMenuScene") {
        ui.HidePanel("MainMenuPanel");
    } else if (sceneFrom == "TeachModeScene") {
        // Requested whatever isMobile says, although ShowPanelInScene opens this panel only when
        // it is set.
        ui.HidePanel("OperatePanel");
        ui.HidePanel("PlayerPanel");
        ui.HidePanel("TeachContentPanel");
    } else if (sceneFrom == "EndlessModeScene") {
        ui.HidePanel("OperatePanel");
        ui.HidePanel("PlayerPanel");
        ui.HidePanel("EndlessPanel");
    }
}

void SceneMgr::ShowPanelInScene(const std::string& sceneToGo) {
    auto& ui = UIManager::Instance();
    if (sceneToGo == "MainMenuScene") {
        ui.ShowPanel<BasePanel>("MainMenuPanel", UILayer::Middle);
    } else if (sceneToGo == "TeachModeScene" || sceneToGo == "EndlessModeScene") {
        // For "EndlessModeScene" with isMobile false, PlayerPanel and then EndlessPanel open.
        if (GameManager::Instance().isMobile) ui.ShowPanel<BasePanel>("OperatePanel", UILayer::Middle);
        ui.ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle);
        if (sceneToGo == "EndlessModeScene") ui.ShowPanel<BasePanel>("EndlessPanel", UILayer::Middle);
        PlaySceneMusic(sceneToGo);
    }
}

void SceneMgr::PlaySceneMusic(const std::string& sceneName) {
    // Checked again here because MonoController::OnStart passes whichever scene is active, which
    // may be the menu.
    if (sceneName == "TeachModeScene" || sceneName == "EndlessModeScene")
        AudioManager::Instance().PlayBGM("DemoBGM");
}

}  // namespace game
