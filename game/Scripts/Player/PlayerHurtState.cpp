/*
 * Plays out a hit's recoil while the player is locked out of other states. OnEnter raises drag and
 * gravity scale, and OnExit puts both back, so the two must run as a pair. OnUpdate ends the
 * recoil from the clip's own progress.
 */
#include "game/Scripts/Player/PlayerHurtState.h"

#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerHurtState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    SetDrag(p, 5);
    p.canSwitchState = false;
    p.jumpGravityScale = p.normalGravityScale * 2;
    PlayerSounds::PlayFX("BladeHit");
    PlayerSounds::PlayFX("AddBladeHit");
}

void PlayerHurtState::OnUpdate() {
    Player& p = *currentPlayer;
    float n = 0;
    // Until the hurt clip itself shows, its progress is unknown; the replaced clip's could end the
    // recoil at once.
    if (!ClipTime(p, n)) return;
    if (PlayFraction(p) >= 0.97f) {
        p.canSwitchState = true;
        p.HurtFlip();
        p.PlayAnimation(p.idle_SO, 0);
        p.SwitchPlayerState(PlayerState::IdleState);
    }
    RunTimedEntries(p, {.pushes = true, .windows = true, .marks = true});
}

void PlayerHurtState::OnFixedUpdate() {}

void PlayerHurtState::OnExit() {
    Player& p = *currentPlayer;
    p.jumpGravityScale = 1;
    SetDrag(p, 0);
    p.hurtCount = 0;
    StopBody(p);
    p.currentSpeed = 0;
}

}  // namespace game
