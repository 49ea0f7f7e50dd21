#pragma once
// Shown when the endless mode is chosen before the tutorial has been finished: "Yes" goes to the
// endless mode anyway, "No" closes the dialog.
#include "game/Scripts/UI/DialogBox/ConfirmCue.h"

namespace game {

class TeachCue : public ConfirmCue {
public:
    void OnClick(const std::string& objName) override;

protected:
    const char* PanelName() const override { return "TeachCue"; }
};

}  // namespace game
