/*
 * Attaches gameplay handlers to phase events of the input actions and reads the combined move
 * vector. InitInputControl has to come first: before it, adding a valid handler only logs and
 * removing one does nothing. Adding and removing both go through PhaseFor, so a handler is taken
 * off the same event it was put on. Release of the guard has its own pair of Cancel methods, and
 * teardown runs the callbacks that owners registered.
 */
#include "game/Scripts/Manager/InputManager.h"

#include "engine/core/Log.h"
#include "game/Scripts/Manager/MobileInputBridge.h"

namespace game {

void InputManager::InitInputControl() {
    // A repeated call keeps the existing wrapper, and with it the handlers already attached.
    if (!inputControl) inputControl = std::make_unique<PlayerInputControl>();
}

void InputManager::EnableInputControl() {
    if (inputControl) inputControl->Enable();
}

void InputManager::DisableInputControl() {
    if (inputControl) inputControl->Disable();
}

engine::InputAction::Event* InputManager::PhaseFor(std::string_view name) {
    // Callers check inputControl first; it is dereferenced here without a test.
    auto player = inputControl->Player();
    if (name == "LightAttack") return &player.LightAttack().started;
    if (name == "HeavyAttack") return &player.HeavyAttack().started;
    // Parry answers to performed, unlike the other names, which answer to started; its release
    // arrives through canceled in the Cancel methods.
    if (name == "Parry") return &player.Parry().performed;
    if (name == "Dodge") return &player.Dodge().started;
    if (name == "Jump") return &player.Jump().started;
    if (name == "SwitchMeleeWeapon") return &player.SwitchMeleeWeapon().started;
    if (name == "Medicine") return &player.Medicine().started;
    if (name == "Pause") return &player.Pause().started;
    return nullptr;  // "Move", "Run" and anything else
}

void InputManager::AddPlayerInputListener(std::string_view inputActionName, const Handler& inputAction) {
    if (inputActionName.empty()) {
        engine::Log::Warning("AddPlayerInputListener: string inputActionName is null or empty");
        return;
    }
    if (!inputAction) {
        engine::Log::Warning("AddPlayerInputListener: System.Action inputAction is null");
        return;
    }
    if (!inputControl) {
        engine::Log::Info("AddPlayerInputListener: inputControl is null");
        return;
    }
    // A name without a phase, such as "Move", is dropped here without a log.
    if (auto* phase = PhaseFor(inputActionName)) phase->Add(inputAction);
}

void InputManager::AddPlayerInputListenerCancel(std::string_view inputActionName,
                                                const Handler& inputAction) {
    if (inputControl && inputActionName == "Parry") inputControl->Player().Parry().canceled.Add(inputAction);
}

void InputManager::RemovePlayerInputListener(std::string_view inputActionName, const Handler& inputAction) {
    if (inputActionName.empty()) {
        engine::Log::Warning("RemovePlayerInputListener: string inputActionName is null or empty");
        return;
    }
    if (!inputAction) {
        engine::Log::Warning("RemovePlayerInputListener: System.Action inputAction is null");
        return;
    }
    if (!inputControl) return;
    if (auto* phase = PhaseFor(inputActionName)) phase->Remove(inputAction);
}

void InputManager::RemovePlayerInputListenerCancel(std::string_view inputActionName,
                                                   const Handler& inputAction) {
    if (inputControl && inputActionName == "Parry")
        inputControl->Player().Parry().canceled.Remove(inputAction);
}

void InputManager::AddDisablePlayerInputControlEventListener(engine::Callback<void()> disablePlayerInput) {
    disableInputEvent.push_back(std::move(disablePlayerInput));
}

void InputManager::ReadMoveInput(engine::Vec2& inputDir) {
    // Without a wrapper the device part is zero, but touch still counts. The parts are summed:
    // device x 1 and touch x -1 give 0, while 1 and 1 give 2.
    engine::Vec2 move = inputControl ? inputControl->Player().Move().ReadVector2() : engine::Vec2{};
    engine::Vec2 touch;
    if (auto* bridge = MobileInputBridge::Instance()) touch = bridge->currentMove;
    inputDir = move + touch;
}

void InputManager::OnTeardown() {
    // The list is moved out before the loop, so a callback that registers another one cannot
    // invalidate the iteration.
    auto callbacks = std::move(disableInputEvent);
    disableInputEvent.clear();
    for (auto& c : callbacks) c();
}

}  // namespace game
