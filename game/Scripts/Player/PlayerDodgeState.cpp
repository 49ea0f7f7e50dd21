/*
 * Protects the player during a dodge clip that is started elsewhere. Entry grants invulnerability
 * and locks switching, halfway through the clip the lock opens, and at 97% the state hands over to
 * idle. The protection is taken back in OnExit, so a dodge cancelled early loses it as well.
 */
#include "game/Scripts/Player/PlayerDodgeState.h"

#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerDodgeState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.SetInvulnerable(true);
    p.canSwitchState = false;
    PlayerSounds::PlayFX("Dodge");
}

void PlayerDodgeState::OnUpdate() {
    Player& p = *currentPlayer;
    float n = 0;
    if (!ClipTime(p, n)) return;
    n = PlayFraction(p);
    if (n >= 0.5f) p.canSwitchState = true;  // the second half can be cancelled
    if (n >= 0.97f) {
        p.PlayAnimation(p.idle_SO, 0);
        p.SwitchPlayerState(PlayerState::IdleState);
    }
    RunTimedEntries(p, {.pushes = true, .windows = true, .marks = true});
}

void PlayerDodgeState::OnFixedUpdate() {}

void PlayerDodgeState::OnExit() {
    Player& p = *currentPlayer;
    p.SetInvulnerable(false);
    p.canSwitchState = true;
    // A cancelled dodge may still be moving from its pushes, so the body is stopped before the
    // next state takes over.
    StopBody(p);
    p.currentSpeed = 0;
    p.TeachSign("0");
}

}  // namespace game
