#pragma once
// The main menu's quit confirmation: "Yes" ends the run, "No" closes the dialog.
#include "game/Scripts/UI/DialogBox/ConfirmCue.h"

namespace game {

class QuitCue : public ConfirmCue {
public:
    void OnClick(const std::string& objName) override;

protected:
    const char* PanelName() const override { return "QuitCue"; }
};

}  // namespace game
