/*
 * Fades the menu in when it is enabled, focuses the tutorial button and turns a click's object
 * name into a scene change or another panel. Scene changes from here go through GoTo, whose flag
 * lets only one pass; the cues and the settings are opened through UIManager while this panel
 * stays up.
 */
#include "game/Scripts/UI/Panel/MainMenuPanel.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UIWidgets.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterMainMenuPanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<MainMenuPanel>(
        types, "MainMenuPanel", [](auto& r) { r.Field("fadeDuration", &MainMenuPanel::fadeDuration); });
}

void MainMenuPanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
    focus_.Open(GetControl<engine::UIButton>("TeachMode"));
}

void MainMenuPanel::OnClick(const std::string& objName) {
    AudioManager::Instance().PlayFX("BtnClick", true);
    if (objName == "TeachMode") {
        GoTo("TeachModeScene");
    } else if (objName == "EndlessMode") {
        // Showing the cue leaves `leaving_` false, so after a "No" the menu still accepts a
        // choice.
        if (SettingManager::haveBeenTaught)
            GoTo("EndlessModeScene");
        else
            UIManager::Instance().ShowPanel<BasePanel>("TeachCue", UILayer::Top);
    } else if (objName == "Setting") {
        UIManager::Instance().ShowPanel<BasePanel>("SettingPanel", UILayer::Middle);
    } else if (objName == "QuitGame") {
        UIManager::Instance().ShowPanel<BasePanel>("QuitCue", UILayer::Top);
    }
}

void MainMenuPanel::GoTo(const std::string& sceneName) {
    // The fade panel takes a frame or two to load; a quick second press would start a second change.
    if (leaving_) return;
    // Nothing in this class clears it again, so one instance starts one change at most.
    leaving_ = true;
    SceneMgr::Instance().TransitionToScene("MainMenuScene", sceneName);
}

}  // namespace game
