/*
 * Feeds keyboard input to the single text field being edited. ReadTextInput hands it the text
 * waiting in typed_, then backspace, then Enter; SetEditing chooses the field and switches SDL
 * text input on or off.
 */
#include "engine/ui/UISystem.h"

#include <SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UIWidgets.h"

namespace engine {

// ---------------------------------------------------------------- text fields

UITextField* UISystem::Editing() const {
    return editing_.Get();
}

void UISystem::SetEditing(UITextField* field) {
    bool was = editing_.Get() != nullptr;
    editing_ = field;
    typed_.clear();
    if (platform_ && !platform_->Headless() && was != (field != nullptr)) {
        if (field)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void UISystem::TypeText(std::string_view utf8) {
    if (UITextField* t = Editing()) t->Insert(utf8);
}

void UISystem::ReadTextInput() {
    InputSystem* in = InputSystem::Find();
    bool backspace = in && in->Keyboard().IsDown("backspace");
    bool enter = in && (in->Keyboard().IsDown("enter") || in->Keyboard().IsDown("numpadEnter"));
    UITextField* t = Editing();
    if (t && !t->IsActiveAndEnabled()) {
        t->EndEdit();
        t = nullptr;
    }
    if (t) {
        if (!typed_.empty()) {
            // Moved out first, because a listener run by Insert may call SetEditing, which clears
            // typed_.
            std::string text = std::move(typed_);
            typed_.clear();
            t->Insert(text);
        }
        if (backspace && !backspaceWasDown_) t->Backspace();
        if (enter && !enterWasDown_) t->EndEdit();
    }
    // Recorded even without a field, so a key already held when editing starts is not a new press.
    backspaceWasDown_ = backspace;
    enterWasDown_ = enter;
}

}  // namespace engine
