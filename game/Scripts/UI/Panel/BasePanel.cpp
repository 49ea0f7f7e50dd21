/*
 * Indexes a panel's child controls by object name and turns their signals into virtual calls that
 * carry that name. Creation scans the children once per control kind, and the scan also subscribes
 * buttons, toggles and sliders. Derived panels then override the handlers and look controls up by
 * name, which works only after creation has filled the dictionary.
 */
#include "game/Scripts/UI/Panel/BasePanel.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIWidgets.h"

namespace game {

void RegisterBasePanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<BasePanel>(types, "BasePanel", [](auto&) {});
}

// One object can carry several kinds and several objects can share a name, so each name maps to a
// list and lookups pick the first entry of the wanted type. The handlers capture the name by value
// because the local string ends with each loop pass.
template <class T>
void BasePanel::FindAllChildrenControls() {
    for (T* control : GetNode().FindAllInChildren<T>(false)) {
        const std::string name = control->GetNode().Name();
        controlDict[name].push_back(control);
        if constexpr (std::is_same_v<T, engine::UIButton>) {
            control->onClick.Add(engine::Callback<void()>::Owned(this, [this, name] { OnClick(name); }));
        } else if constexpr (std::is_same_v<T, engine::UIToggle>) {
            control->onValueChanged.Add(
                engine::Callback<void(bool)>::Owned(this, [this, name](bool v) { OnToggle(name, v); }));
        } else if constexpr (std::is_same_v<T, engine::UISlider>) {
            control->onValueChanged.Add(engine::Callback<void(float)>::Owned(
                this, [this, name](float v) { OnSliderValueChange(name, v); }));
        }
    }
}

void BasePanel::OnCreate() {
    // Kinds in a fixed order, so a name's list reads button first, then its image, and so on.
    FindAllChildrenControls<engine::UIButton>();
    FindAllChildrenControls<engine::UIImage>();
    FindAllChildrenControls<engine::UILabel>();
    FindAllChildrenControls<engine::UIToggle>();
    FindAllChildrenControls<engine::UISlider>();
    FindAllChildrenControls<engine::UIScrollView>();
    FindAllChildrenControls<engine::UITextField>();
}

void BasePanel::ShowMe() {
    GetNode().SetActive(true);
}
// Only deactivates the node; the dictionary and the control subscriptions are kept for the next
// ShowMe.
void BasePanel::HideMe() {
    GetNode().SetActive(false);
}

}  // namespace game
