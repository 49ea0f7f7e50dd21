#pragma once
// A volume slider of the sound page: shows the stored volume when it appears and sends every move
// to the audio player.
#include "engine/ui/UIWidgets.h"
#include "game/Scripts/UI/SettingContent/SliderType.h"

namespace game {

class SliderSetting : public engine::Component {
public:
    engine::Ref<engine::UISlider> slider;
    SliderType sliderType = SliderType::FxSlider;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnSliderValueChanged(float value);

private:
    void InitValue();
};

}  // namespace game
