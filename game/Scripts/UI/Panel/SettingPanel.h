#pragma once
// The settings screen of the main menu and the pause menu of the fights: three tabs (controls,
// sound, graphics), each loading its page into the panel, and the buttons to leave it, which
// depend on the scene it was opened in.
#include <string>

#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIWidgets.h"
#include "game/Scripts/UI/MenuFocus.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class SettingContent;

class SettingPanel : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.3f;
    engine::Ref<engine::UIImage> currentSelectedSettingLabel;
    engine::Ref<engine::Node> settingContentFather;
    engine::Ref<SettingContent> currentSettingContent;
    bool isCleaning = false;
    std::string targetLabelName, targetObjName;
    engine::Ref<engine::UIButton> resumeBtn, backBtn, quitToMenuBtn;

    void OnEnable() override;
    void OnDisable() override;
    void OnClick(const std::string& objName) override;
    // Cancel (Escape, gamepad East) leaves the panel the way its visible button does, unless a
    // dialog on top takes it.
    void OnCancelPressed();

    // A tab switch: the shown page fades out first; requests during that fade are dropped.
    void ShowSettingContent(const std::string& labelName, const std::string& objName);
    void HideCurrentSettingContent();
    void GenerateNewSettingContent();
    void SetCurrentSettingContentToNull();

private:
    MenuFocus focus_;
};

}  // namespace game
