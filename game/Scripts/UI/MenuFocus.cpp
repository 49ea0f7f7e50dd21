/*
 * Open and Restore work as a pair around one remembered selectable: Open stores what had the
 * focus, Restore hands it back and forgets it, so a second Restore before the next Open does
 * nothing.
 */
#include "game/Scripts/UI/MenuFocus.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Manager/GameManager.h"

namespace game {

bool MenuFocus::KeyOrPadPlayer() {
    auto* input = engine::InputSystem::Find();
    const std::string& layout = input ? input->LastUsedLayout() : std::string();
    if (layout.empty()) return !GameManager::touchControls;
    return layout == "Keyboard" || layout == "Gamepad" || layout == "Joystick";
}

void MenuFocus::Open(engine::UISelectable* first) {
    auto* ui = engine::UISystem::Find();
    if (!ui) return;
    // Recorded even when `first` is null or the player uses a pointer, so Restore still has its
    // target.
    opener_ = ui->Focused();
    if (first && KeyOrPadPlayer()) ui->SetFocus(first, true);
}

void MenuFocus::Restore() {
    auto* ui = engine::UISystem::Find();
    engine::UISelectable* opener = opener_.Get();
    opener_ = nullptr;
    if (!ui || !opener || !opener->IsActiveAndEnabled()) return;
    ui->SetFocus(opener, KeyOrPadPlayer());
}

}  // namespace game
