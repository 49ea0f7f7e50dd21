/*
 * Stops the body, shows the idle clip and then runs only the timed pushes of the current record;
 * it locks canSwitchState on entry and has no transition of its own.
 */
#include "game/Scripts/Player/PlayerDieState.h"

#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerDieState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.canSwitchState = false;
    StopBody(p);
    p.PlayAnimation(p.idle_SO, 0);
}

void PlayerDieState::OnUpdate() {
    RunTimedEntries(*currentPlayer, {.pushes = true});
}

void PlayerDieState::OnFixedUpdate() {}
void PlayerDieState::OnExit() {}

}  // namespace game
