/*
 * Waits in idle and puts the weapon away after a stretch without a target. OnEnter restarts the
 * timer, and OnUpdate adds frame time to it until unequipDuration is reached.
 */
#include "game/Scripts/Player/PlayerIdleState.h"

#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerIdleState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.canSwitchState = true;
    p.jumpGravityScale = 1;
    SetDrag(p, 10);
    p.SetBlur(0);
    unequipTimer = 0;
    p.TeachSign("0");
}

void PlayerIdleState::OnUpdate() {
    Player& p = *currentPlayer;
    unequipTimer += engine::Time::DeltaTime();
    if (unequipTimer < unequipDuration) return;
    if (p.HasTarget()) {
        // Restarting here means a full unequipDuration must pass again: with 3, a target seen at
        // second 3 delays the next check to about second 6.
        unequipTimer = 0;  // the weapon stays drawn while an enemy is in range
    } else if (p.WeaponInHand()) {
        p.PlayAnimation(p.unequip_SO, 0);
        p.UnequipWeapon();
    }
}

void PlayerIdleState::OnFixedUpdate() {}
void PlayerIdleState::OnExit() {}

}  // namespace game
