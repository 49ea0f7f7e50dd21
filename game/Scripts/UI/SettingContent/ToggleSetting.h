#pragma once
// An effect switch of the graphics page. A change is stored at once and the effects follow it at
// once, in a fight as on the menu; what can only follow from the next fight (speed lines, made when a
// fight loads) says so in the toggle's child label "NextFightNote".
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
    void ShowNote();
};

}  // namespace game
