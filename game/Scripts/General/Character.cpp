/*
 * Keeps a fighter's component references, its grounded flag and its one running state object. A
 * swap exits the old state, parks it in retiredStates_ and then enters the new one; parking keeps
 * the old object alive when the swap is requested from inside its own methods.
 */
#include "game/Scripts/General/Character.h"

#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/PhysicsCheck.h"

namespace game {

void Character::OnCreate() {
    rb = Find<engine::Body>();
    physicsCheck = Find<PhysicsCheck>();
    alphaController = Find<AlphaController>();
}

void Character::OnFrame() {
    if (physicsCheck) physicsCheck->CheckGround(isGrounded);
}

bool Character::SwapStateMachine(std::unique_ptr<IState> next, const std::string& stateName) {
    if (!next) {
        engine::Log::Error("未知的玩家状态: " + stateName);
        return false;
    }
    RetireStateMachine();
    currentStateMachine = std::move(next);
    // The new state is already current here, so CurrentState() called from OnEnter returns it.
    currentStateMachine->OnEnter(this);
    return true;
}

void Character::RetireStateMachine() {
    if (!currentStateMachine) return;
    currentStateMachine->OnExit();
    retiredStates_.push_back(std::move(currentStateMachine));
}

}  // namespace game
