/*
 * Walks the player from horizontal input and decides when walking gives way to another state.
 * OnUpdate checks the ground first, then missing input, then picks the clip by target and facing;
 * OnFixedUpdate does the moving through Run. The run countdown, enterRunTimer, grows only without
 * a target and restarts on entry, on stopping and on a reversal. Footsteps start on entry and stop
 * on exit.
 */
#include "game/Scripts/Player/PlayerMoveState.h"

#include <cmath>

#include "engine/core/Log.h"
#include "game/Scripts/Player/PlayerStateHelpers.h"
#include "game/Scripts/Utility/NumUtils.h"

namespace game {

using namespace player_states;

void PlayerMoveState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.canSwitchState = true;
    SetDrag(p, 0);
    p.enterRunTimer = 0;
    // Taking the present input as the reference keeps the first update from mistaking the start of
    // the walk for a reversal.
    previousInputX = p.inputDir.x;
    p.StartFootSteps();
}

void PlayerMoveState::OnUpdate() {
    Player& p = *currentPlayer;
    if (!p.isGrounded) {
        p.SwitchPlayerState(PlayerState::FallState);
        return;
    }
    float x = p.inputDir.x;
    if (x == 0) {
        p.currentSpeed = 0;
        p.enterRunTimer = 0;
        p.canSwitchState = true;
        previousInputX = 0;
        StopBody(p);
        p.PlayAnimation(p.idle_SO, 0.15f);
        p.SwitchPlayerState(PlayerState::IdleState);
        return;
    }
    if (p.HasTarget()) {
        p.enterRunTimer = 0;  // no running while an enemy is in range
        // Input against the facing means backing off: x = 1 with faceDir = -1 differs by 2, while
        // x = 1 with faceDir = 1 differs by 0 and walks forward.
        if (std::fabs(x - static_cast<float>(p.faceDir)) > 0.5f) {
            p.targetSpeed *= 0.65f;
            p.PlayAnimation(p.move_back_SO, 0.15f);
        } else {
            p.PlayAnimation(p.move_front_SO, 0.15f);
        }
    } else {
        p.PlayAnimation(p.move_front_SO, 0.15f);
        p.enterRunTimer += engine::Time::DeltaTime();
        if (p.enterRunTimer >= p.enterRunDuration) {
            p.StartRun();
            p.SwitchPlayerState(PlayerState::RunState);
        }
    }
    // A reversal restarts the walk from standstill, and the run countdown with it.
    if (NumUtils::TraditionalRound(x) != NumUtils::TraditionalRound(previousInputX)) {
        engine::Log::Info("转向速度为0");
        p.enterRunTimer = 0;
        p.currentSpeed = 0;
        previousInputX = x;
    }
}

void PlayerMoveState::OnFixedUpdate() {
    currentPlayer->Run();
}

void PlayerMoveState::OnExit() {
    currentPlayer->StopFootSteps();
}

}  // namespace game
