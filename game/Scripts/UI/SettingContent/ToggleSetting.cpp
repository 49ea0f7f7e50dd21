/*
 * Ties one on/off switch to one of the static effect flags in SettingManager, picked by
 * currentToggleType. Enabling subscribes to the switch and then loads the flag into it; from then
 * on a change of the switch is written straight back to the same flag. Both directions end by
 * refreshing the note.
 */
#include "game/Scripts/UI/SettingContent/ToggleSetting.h"

#include "engine/core/Node.h"
#include "game/Scripts/Effect/StickController.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

void RegisterToggleSetting(engine::TypeRegistry& types) {
    engine::RegisterComponent<ToggleSetting>(types, "ToggleSetting", [](auto& r) {
        r.Field("currentToggleType", &ToggleSetting::currentToggleType);
    });
}

void ToggleSetting::OnCreate() {
    toggle = GetNode().Find<engine::UIToggle>();
}

void ToggleSetting::OnEnable() {
    // The toggle is looked up once, at creation; on a node without one, neither the flag nor the
    // note is touched here.
    if (!toggle) return;
    toggle->onValueChanged.Add(
        engine::Callback<void(bool)>::Bind(this, &ToggleSetting::OnToggleValueChanged));
    InitToggle();
}

void ToggleSetting::OnDisable() {
    if (toggle)
        toggle->onValueChanged.Remove(
            engine::Callback<void(bool)>::Bind(this, &ToggleSetting::OnToggleValueChanged));
}

void ToggleSetting::InitToggle() {
    // The listener is already attached, so the value is set without notifying: loading a flag must
    // not run OnToggleValueChanged.
    switch (currentToggleType) {
        case ToggleType::BlurSetting:
            toggle->SetIsOnWithoutNotify(SettingManager::openBlurEffect);
            break;
        case ToggleType::StickSetting:
            toggle->SetIsOnWithoutNotify(SettingManager::openStickEffect);
            break;
        case ToggleType::TrailSetting:
            toggle->SetIsOnWithoutNotify(SettingManager::openTrailEffect);
            break;
        default:
            toggle->SetIsOnWithoutNotify(false);
            break;
    }
    ShowNote();
}

void ToggleSetting::OnToggleValueChanged(bool isOn) {
    switch (currentToggleType) {
        case ToggleType::BlurSetting:
            SettingManager::openBlurEffect = isOn;
            break;
        case ToggleType::StickSetting:
            SettingManager::openStickEffect = isOn;
            break;
        case ToggleType::TrailSetting:
            SettingManager::openTrailEffect = isOn;
            break;
        default:
            break;
    }
    ShowNote();
}

void ToggleSetting::ShowNote() {
    engine::Node* note = GetNode().FindChild("NextFightNote");
    if (!note) return;
    // The type is tested first, so the other switches hide the note without asking
    // StickController.
    note->SetActive(currentToggleType == ToggleType::StickSetting &&
                    StickController::LinesWaitForNextFight());
}

}  // namespace game
