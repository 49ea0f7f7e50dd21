#pragma once
// A yes/no dialog on the top layer: fades in on real time, and on "No" fades out and closes itself
// through the panel manager, so the next request shows a fresh one.
#include <functional>
#include <string>

#include "engine/ui/UIGroup.h"
#include "game/Scripts/UI/MenuFocus.h"
#include "game/Scripts/UI/Panel/BasePanel.h"

namespace game {

class ConfirmCue : public BasePanel {
public:
    engine::Ref<engine::UIGroup> canvasGroup;
    float fadeDuration = 0.3f;

    void OnEnable() override;
    void OnDisable() override;
    // Cancel (Escape, gamepad East) answers "No", unless the dialog is already closing.
    void OnCancelPressed() {
        if (!closing_) OnClick("No");
    }
    // Stops the fade-in wherever it is, fades out from full alpha, calls `callback`, then goes away.
    void DisableMe(std::function<void()> callback);
    void HideThisPanel();

protected:
    // The panel manager's name for this dialog.
    virtual const char* PanelName() const = 0;

private:
    engine::Routine FadeOut(std::function<void()> callback);
    engine::RoutineHandle fadeIn_{};
    bool closing_ = false;  // answered: no device gets a second answer through
    MenuFocus focus_;
};

}  // namespace game
