#pragma once
// Where gameplay meets the action set: handlers attach to an action by name (each name to one fixed
// phase), the move vector combines stick or keys with the touch bridge, and at quit every owner is
// told to detach its handlers.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"
#include "game/Scripts/Manager/Singleton.h"
#include "game/Settings/InputControl/PlayerInputControl.h"

namespace game {

class InputManager : public Singleton<InputManager> {
public:
    using Handler = engine::InputAction::Handler;

    std::unique_ptr<PlayerInputControl> inputControl;  // absent until InitInputControl
    std::vector<engine::Callback<void()>> disableInputEvent;

    void InitInputControl();  // the wrapper starts with every action disabled
    void EnableInputControl();
    void DisableInputControl();

    void AddPlayerInputListener(std::string_view inputActionName, const Handler& inputAction);
    void AddPlayerInputListenerCancel(std::string_view inputActionName,
                                      const Handler& inputAction);  // "Parry" only
    void RemovePlayerInputListener(std::string_view inputActionName, const Handler& inputAction);
    void RemovePlayerInputListenerCancel(std::string_view inputActionName, const Handler& inputAction);
    void AddDisablePlayerInputControlEventListener(engine::Callback<void()> disablePlayerInput);

    // "Move" plus the touch bridge's movement, not clamped.
    void ReadMoveInput(engine::Vec2& inputDir);

protected:
    void OnTeardown() override;

private:
    // The phase event a listener name attaches to; null for names outside the table.
    engine::InputAction::Event* PhaseFor(std::string_view inputActionName);
};

}  // namespace game
