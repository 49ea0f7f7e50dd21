#pragma once
// An effect switch of the graphics page. The switches take effect only from the main menu; in a
// fight the toggle moves but the setting keeps its value.
#include "engine/ui/UIWidgets.h"
#include "game/Scripts/UI/SettingContent/ToggleType.h"

namespace game {

class ToggleSetting : public engine::Component {
public:
    engine::Ref<engine::UIToggle> toggle;
    ToggleType currentToggleType = ToggleType::BlurSetting;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnToggleValueChanged(bool isOn);

private:
    void InitToggle();
};

}  // namespace game
