/*
 * Holds the player still through the drinking clip, then returns to idle. OnEnter locks state
 * switching, and OnUpdate unlocks it late in the clip.
 */
#include "game/Scripts/Player/PlayerMedicineState.h"

#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerMedicineState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    currentPlayer->canSwitchState = false;
    currentPlayer->currentSpeed = 0;
}

void PlayerMedicineState::OnUpdate() {
    Player& p = *currentPlayer;
    auto so = CurrentRecord(p);
    float n = 0;
    // Progress counts only while a Medicine record is current and its clip shows, so another
    // clip's time can't release the lock.
    if (!so || so->overrideAnimTag != OverrideAnimTag::Medicine || !ClipTime(p, n)) return;
    if (n >= 0.7f) p.canSwitchState = true;  // the end of the drink can be cancelled
    if (n >= 0.98f) {
        p.PlayAnimation(p.idle_SO, 0);
        p.SwitchPlayerState(PlayerState::IdleState);
    }
}

void PlayerMedicineState::OnFixedUpdate() {}
void PlayerMedicineState::OnExit() {}

}  // namespace game
