/*
 * Runs the guard as a small machine driven by the current clip's tag. Holding and stepping clips
 * pass to one another by input, while a success clip ends in the guard, in idle or in a follow-up
 * attack. OnEnter blocks gauge recovery and OnExit allows it again, so the two must stay paired.
 * OnFixedUpdate moves the player except during the success clip.
 */
#include "game/Scripts/Player/PlayerParryState.h"

#include <cmath>

#include "engine/core/Random.h"
#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

void PlayerParryState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.PlayAnimation(p.parry_duration_SO, 0.05f);
    p.canSwitchState = false;
    StopBody(p);
    p.currentSpeed = 0;
    p.canRecoverShaQi = false;
    p.TeachResetMission();
    p.TeachSign("5");
}

void PlayerParryState::OnUpdate() {
    Player& p = *currentPlayer;
    float n = 0;
    if (!ClipTime(p, n)) return;
    std::shared_ptr<AnimationSO> current = CurrentRecord(p);
    switch (current->overrideAnimTag) {
        case OverrideAnimTag::ParryDuration:
            p.RecoverOrConsumeShaQi(false);
            SetDrag(p, 0);
            if (p.inputDir.x != 0) {
                // The product is positive when input and facing share a sign: input -1 with
                // faceDir -1 gives 1, a forward step, though the player moves left.
                bool forward = p.inputDir.x * static_cast<float>(p.faceDir) > 0;
                p.PlayAnimation(forward ? p.parry_frontmove_SO : p.parry_backmove_SO, 0.1f);
                p.TeachSign("6");
            }
            break;
        case OverrideAnimTag::ParryFrontMove:
        case OverrideAnimTag::ParryBackMove:
            p.RecoverOrConsumeShaQi(false);
            if (std::fabs(p.inputDir.x) < 0.4f) p.PlayAnimation(p.parry_duration_SO, 0.1f);
            break;
        case OverrideAnimTag::ParrySuccess:
            if (PlayFraction(p) >= 0.97f) {
                // At the end of the answer, a guard still held goes back to the holding clip; a
                // released one leaves for idle.
                if (p.isParrying) {
                    p.PlayAnimation(p.parry_duration_SO, 0.1f);
                } else {
                    p.SwitchPlayerState(PlayerState::IdleState);
                    p.PlayAnimation(p.idle_SO, 0.1f);
                    return;
                }
            } else if (p.enemyBreak) {
                // The attacker's guard broke on the answer: a follow-up attack cuts in.
                p.enemyBreak = false;
                // The flag is already cleared, so one guard break is answered at most once, even
                // with no follow-up clip to play.
                if (p.insertatk_SOList.empty()) return;
                auto insert =
                    p.insertatk_SOList[engine::Random::Range(static_cast<int>(p.insertatk_SOList.size()))];
                p.SwitchPlayerState(PlayerState::AttackState);
                p.PlayAnimation(insert, 0.05f);
                // Opened after the switch because this state's OnExit turns invulnerability off.
                p.BeginInvulnerable(0.3f);
                if (auto now = CurrentRecord(p)) now->canTransition = false;
                return;
            }
            break;
        default:
            break;
    }
    RunTimedEntries(p, {.pushes = true, .windows = true, .marks = true});
}

void PlayerParryState::OnFixedUpdate() {
    Player& p = *currentPlayer;
    auto current = CurrentRecord(p);
    // Run is skipped here, so held input doesn't drive the player while the answer plays.
    if (current && current->overrideAnimTag == OverrideAnimTag::ParrySuccess) return;
    p.Run();
}

void PlayerParryState::OnExit() {
    Player& p = *currentPlayer;
    p.canRecoverShaQi = true;
    p.SetInvulnerable(false);
}

}  // namespace game
