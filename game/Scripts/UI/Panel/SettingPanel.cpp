/*
 * Runs the settings screen as a small state machine around a single loaded page. A tab click
 * stores the wanted label and page; if a page is up it fades out first, and its callback clears
 * the state and loads the stored target, otherwise the page loads at once. OnEnable also blocks
 * the touch controls, picks the leave buttons for the scene and listens for Cancel, and OnDisable
 * undoes the block and the listening. Cancel is routed through OnClick, so it shares the buttons'
 * code.
 */
#include "game/Scripts/UI/Panel/SettingPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/MobileInputBridge.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/PanelFade.h"
#include "game/Scripts/UI/SettingContent/SettingContent.h"

namespace game {

void RegisterSettingPanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<SettingPanel>(types, "SettingPanel", [](auto& r) {
        r.Field("fadeDuration", &SettingPanel::fadeDuration);
        r.Field("settingContentFather", &SettingPanel::settingContentFather);
    });
}

void SettingPanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    // Real time: the panel is usually open with the game paused.
    StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
    ShowSettingContent("OperateBtn", "OperateSetting");
    // Touches on the panel must not reach the touch buttons beneath it.
    if (auto* bridge = MobileInputBridge::Instance()) bridge->BlockMobileOperate();

    resumeBtn = GetControl<engine::UIButton>("ResumeBtn");
    backBtn = GetControl<engine::UIButton>("BackBtn");
    quitToMenuBtn = GetControl<engine::UIButton>("QuitToMenuBtn");
    // The scene decides how the panel is left: Back in the main menu, Resume and Quit to menu
    // elsewhere. OnCancelPressed relies on this, since it picks its action by which button is
    // active.
    const bool inMenu = engine::Engine::Get().Scenes().ActiveName() == "MainMenuScene";
    if (backBtn) backBtn->GetNode().SetActive(inMenu);
    if (resumeBtn) resumeBtn->GetNode().SetActive(!inMenu);
    if (quitToMenuBtn) quitToMenuBtn->GetNode().SetActive(!inMenu);

    focus_.Open(GetControl<engine::UIButton>("OperateBtn"));
    engine::UISystem::Get().onCancel.Add(
        engine::Callback<void()>::Bind(this, &SettingPanel::OnCancelPressed));
}

void SettingPanel::OnDisable() {
    focus_.Restore();
    if (auto* bridge = MobileInputBridge::Instance()) bridge->UnblockMobileOperate();
    // Find with a null test rather than Get, as the UI system may already be gone when the panel
    // is disabled during teardown.
    if (auto* ui = engine::UISystem::Find())
        ui->onCancel.Remove(engine::Callback<void()>::Bind(this, &SettingPanel::OnCancelPressed));
}

void SettingPanel::OnCancelPressed() {
    auto& panels = UIManager::Instance().panelDict;
    // The dialogs listen to the same onCancel event, so without this check one press would answer
    // the dialog and close the settings too. An entry can exist with a null panel, hence both
    // tests.
    for (const char* dialog : {"QuitCue", "TeachCue"})
        if (auto it = panels.find(dialog); it != panels.end() && it->second) return;
    if (backBtn && backBtn->GetNode().ActiveInHierarchy())
        OnClick("BackBtn");
    else if (resumeBtn && resumeBtn->GetNode().ActiveInHierarchy())
        OnClick("ResumeBtn");
}

void SettingPanel::OnClick(const std::string& objName) {
    auto& ui = UIManager::Instance();
    if (objName == "OperateBtn") {
        ShowSettingContent("OperateBtn", "OperateSetting");
    } else if (objName == "SoundSettingBtn") {
        ShowSettingContent("SoundSettingBtn", "SoundSetting");
    } else if (objName == "GraphicBtn") {
        ShowSettingContent("GraphicBtn", "GraphicSetting");
    } else if (objName == "BackBtn") {
        ui.HidePanel("SettingPanel");
    } else if (objName == "ResumeBtn") {
        ui.HidePanel("SettingPanel");
        TimeScaleMixer::Instance().SetPaused(false);
    } else if (objName == "QuitToMenuBtn") {
        ui.HidePanel("SettingPanel");
        AudioManager::Instance().StopBGM();
        SceneMgr::Instance().TransitionToScene(engine::Engine::Get().Scenes().ActiveName(), "MainMenuScene");
        // The fade panel waits on game time; paused, the change would never finish.
        TimeScaleMixer::Instance().SetPaused(false);
    }
}

// Example: with the controls page up, a click on the sound tab stores "SoundSetting" and starts
// the fade. A click on the graphics tab during that fade returns before the target is touched, so
// the sound page is still the one that loads.
void SettingPanel::ShowSettingContent(const std::string& labelName, const std::string& objName) {
    if (isCleaning) return;
    if (currentSelectedSettingLabel) currentSelectedSettingLabel->SetEnabled(false);
    targetLabelName = labelName;
    targetObjName = objName;
    if (currentSettingContent)
        HideCurrentSettingContent();
    else
        GenerateNewSettingContent();
}

void SettingPanel::HideCurrentSettingContent() {
    // Set before the fade starts and cleared only in its callback; until then ShowSettingContent
    // ignores requests, so the stored target cannot change under the fade.
    isCleaning = true;
    currentSettingContent->DisableMe([this] { SetCurrentSettingContentToNull(); });
}

void SettingPanel::SetCurrentSettingContentToNull() {
    isCleaning = false;
    // Must be null before the next page is generated: if loading then fails, the field stays null
    // and the next tab click loads directly instead of trying to fade a page that is not there.
    currentSettingContent = nullptr;
    GenerateNewSettingContent();
}

void SettingPanel::GenerateNewSettingContent() {
    engine::Node* content = ResManager::Instance().Load<engine::Node>("UI/SettingContent/" + targetObjName);
    if (!content) {
        engine::Log::Error("SettingPanel: no settings page 'UI/SettingContent/" + targetObjName + "'");
        return;
    }
    content->SetName(targetObjName);
    if (settingContentFather) content->SetParent(settingContentFather.Get());
    content->SetLocalPosition({0, 0, 0});
    content->SetLocalScale({1, 1, 1});
    currentSettingContent = content->Find<SettingContent>();
    if (!currentSettingContent) {
        // It could never be faded out and replaced.
        engine::Log::Error("SettingPanel: 'UI/SettingContent/" + targetObjName + "' has no SettingContent");
        engine::Object::Destroy(content);
        return;
    }
    // The highlight is lit only once its page exists, so a failed load leaves no tab lit. The
    // tab's button and this image share an object name; GetControl tells them apart by type.
    currentSelectedSettingLabel = GetControl<engine::UIImage>(targetLabelName);
    if (currentSelectedSettingLabel) currentSelectedSettingLabel->SetEnabled(true);
}

}  // namespace game
