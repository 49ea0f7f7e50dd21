#pragma once
// Hands the game's "UI" action map (Navigate, Submit, Cancel) to the interface, so every menu works
// with keyboard and gamepad as the controls page lists them. Lives on the persistent EventSystem.
#include <memory>

#include "engine/core/Component.h"
#include "game/Settings/InputControl/PlayerInputControl.h"

namespace game {

class UIInputModule : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<PlayerInputControl> controls_;
};

}  // namespace game
