/*
 * Links a slider to one of two volumes, chosen by sliderType. OnCreate finds the slider, OnEnable
 * subscribes and then shows the stored value, and OnDisable unsubscribes. Changes flow from the
 * slider through OnSliderValueChanged to AudioManager, while the value shown at the start comes
 * from SettingManager.
 */
#include "game/Scripts/UI/SettingContent/SliderSetting.h"

#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

void RegisterSliderSetting(engine::TypeRegistry& types) {
    engine::RegisterComponent<SliderSetting>(
        types, "SliderSetting", [](auto& r) { r.Field("sliderType", &SliderSetting::sliderType); });
}

void SliderSetting::OnCreate() {
    slider = GetNode().Find<engine::UISlider>();
}

void SliderSetting::OnEnable() {
    if (!slider) return;
    slider->onValueChanged.Add(
        engine::Callback<void(float)>::Bind(this, &SliderSetting::OnSliderValueChanged));
    InitValue();
}

void SliderSetting::OnDisable() {
    // The callback is bound afresh here, so removal depends on naming the same object and method
    // as OnEnable did.
    if (slider)
        slider->onValueChanged.Remove(
            engine::Callback<void(float)>::Bind(this, &SliderSetting::OnSliderValueChanged));
}

void SliderSetting::InitValue() {
    // Without a notice: showing the stored volume must not write it back (that would make a
    // silenced track audible again).
    switch (sliderType) {
        case SliderType::FxSlider:
            slider->SetValueWithoutNotify(SettingManager::fxValue);
            break;
        case SliderType::BgmSlider:
            slider->SetValueWithoutNotify(SettingManager::bgmValue);
            break;
        default:
            slider->SetValueWithoutNotify(0.5f);
            break;
    }
}

void SliderSetting::OnSliderValueChanged(float value) {
    // Keeps the slider in step when this is called directly; a notifying set would come back into
    // this handler.
    if (slider) slider->SetValueWithoutNotify(value);
    switch (sliderType) {
        case SliderType::FxSlider:
            AudioManager::Instance().ChangeFXVolume(value);
            break;
        case SliderType::BgmSlider:
            AudioManager::Instance().ChangeBGMVolume(value);
            break;
        default:
            break;
    }
}

}  // namespace game
