/*
 * Keeps the ids of the pointers pressing and covering a widget and turns them into one of four
 * states with a matching look. The pointer events fill two id lists, the queries only read them,
 * and RefreshVisuals puts the state's colour and texture on the target graphic. Enabling the
 * widget registers it with the UI system, which then refreshes it and can give it the focus;
 * disabling takes it out and forgets its pointers.
 */
#include "engine/ui/UISelectable.h"

#include <algorithm>

#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"

namespace engine {

bool UISelectable::IsInteractable() const {
    return interactable && UIGroupsAllowInteraction(GetNode());
}

bool UISelectable::IsFocused() const {
    UISystem* ui = UISystem::Find();
    return ui && ui->Focused() == this;
}

bool UISelectable::IsPressed() const {
    // The same id must be in both lists. With finger 1 pressed but slid off and finger 2 only
    // hovering, down_ is {1} and inside_ is {2}: not pressed.
    for (int id : down_)
        if (std::find(inside_.begin(), inside_.end(), id) != inside_.end()) return true;
    return false;
}

bool UISelectable::IsHovered() const {
    return !inside_.empty();
}

UISelectableState UISelectable::State() const {
    // The first match wins, so a disabled widget never shows as hovered, and a pressed one, which
    // is hovered too, shows as pressed.
    if (!IsInteractable()) return UISelectableState::Disabled;
    if (IsPressed()) return UISelectableState::Pressed;
    if (IsHovered()) return UISelectableState::Hovered;
    return UISelectableState::Normal;
}

void UISelectable::RefreshVisuals() {
    if (!targetGraphic) targetGraphic = Find<UIGraphic>();  // the image may have been added after
    UIGraphic* g = targetGraphic.Get();
    if (!g) return;
    UISelectableState s = State();
    g->stateTint = s == UISelectableState::Disabled  ? disabledColor
                   : s == UISelectableState::Pressed ? pressedColor
                   : s == UISelectableState::Hovered ? hoveredColor
                                                     : normalColor;
    if (auto* img = dynamic_cast<UIImage*>(g))
        img->stateTexture = s == UISelectableState::Disabled  ? disabledTexture
                            : s == UISelectableState::Pressed ? pressedTexture
                            : s == UISelectableState::Hovered ? hoveredTexture
                                                              : std::string();
}

void UISelectable::OnPointerDown(const PointerEvent& e) {
    if (std::find(down_.begin(), down_.end(), e.pointerId) == down_.end()) down_.push_back(e.pointerId);
}

void UISelectable::OnPointerUp(const PointerEvent& e) {
    std::erase(down_, e.pointerId);
}

void UISelectable::OnPointerEnter(const PointerEvent& e) {
    if (std::find(inside_.begin(), inside_.end(), e.pointerId) == inside_.end())
        inside_.push_back(e.pointerId);
}

void UISelectable::OnPointerExit(const PointerEvent& e) {
    std::erase(inside_, e.pointerId);
}

void UISelectable::OnCreate() {
    if (!targetGraphic) targetGraphic = Find<UIGraphic>();
}

void UISelectable::OnEnable() {
    UISystem::Get().AddSelectable(this);
}

void UISelectable::OnDisable() {
    // Ids left here would make the widget look pressed or hovered when it is enabled again.
    down_.clear();
    inside_.clear();
    if (auto* g = targetGraphic.Get()) g->stateTint = normalColor;
    if (auto* ui = UISystem::Find()) ui->RemoveSelectable(this);
}

}  // namespace engine
