#pragma once
// The main menu's four buttons: tutorial, endless mode (behind the tutorial cue until the tutorial
// has been finished once), settings and quit.
#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/MenuFocus.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class MainMenuPanel : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.3f;

    void OnEnable() override;
    void OnClick(const std::string& objName) override;

private:
    void GoTo(const std::string& sceneName);
    bool leaving_ = false;  // a scene change is under way; a second one must not start
    MenuFocus focus_;
};

}  // namespace game
