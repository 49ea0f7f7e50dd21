/*
 * Keeps the player running while input lasts and steers between the run, turn and end clips.
 * OnUpdate first reads the current record's tag to update isTurning or wind the run down, then
 * picks a clip from the input. The state is left for falling once the ground is gone, or for idle
 * late in the end clip. OnExit cancels the run and clears its countdown.
 */
#include "game/Scripts/Player/PlayerRunState.h"

#include <cmath>

#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerRunState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.canSwitchState = true;
    SetDrag(p, 0);
    p.StartFootSteps();
}

void PlayerRunState::OnUpdate() {
    Player& p = *currentPlayer;
    if (!p.isGrounded) {
        p.SwitchPlayerState(PlayerState::FallState);
        return;
    }
    float x = p.inputDir.x;
    if (auto so = CurrentRecord(p)) {
        so->canTransition = true;
        float n = 0;
        bool shown = ClipTime(p, n);
        if (so->overrideAnimTag == OverrideAnimTag::RunTurn) {
            p.isTurning = true;
            if (shown && n > 0.8f)
                p.isTurning = false;
            else if (x == 0)
                p.PlayAnimation(p.run_end_SO, 0.25f);
        } else if (so->overrideAnimTag == OverrideAnimTag::RunEnd) {
            p.enterRunTimer = 0;
            p.StopFootSteps();
            // Zero stands in until the end clip shows, so progress left from the clip before can't
            // finish the stop early.
            n = shown ? PlayFraction(p) : 0;
            if (n >= 0.9f) {
                p.PlayAnimation(p.idle_SO, 0.1f);
                p.SwitchPlayerState(PlayerState::IdleState);
            } else if (n >= 0.3f) {
                p.CancelRun();  // the speed target drops to walking
            }
        }
    }
    // Input during the end clip takes up running again, as long as the idle switch hasn't come
    // first.
    if (x != 0) {
        if (p.isTurning)
            p.PlayAnimation(p.run_turn_SO, 0);
        else
            p.PlayAnimation(p.run_SO, 0.2f);
    }
    // A player already near standstill, at 0.05 or less, gets no end clip from here.
    if (x == 0 && std::fabs(p.currentSpeed) > 0.05f) p.PlayAnimation(p.run_end_SO, 0);
}

void PlayerRunState::OnFixedUpdate() {
    currentPlayer->Run();
}

void PlayerRunState::OnExit() {
    Player& p = *currentPlayer;
    p.CancelRun();
    p.enterRunTimer = 0;
    p.StopFootSteps();
}

}  // namespace game
