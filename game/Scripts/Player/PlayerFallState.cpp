/*
 * Steers jump, fall and landing by the tag of the record being played instead of keeping a phase
 * of its own. In the Jump and Fall cases it waits for the ground and then picks the landing clip
 * or idle; the Land case ends in running or idle. OnUpdate chooses clips and states, while
 * OnFixedUpdate moves the player through Run. The gravity scale set on entry is put back to 1 on
 * exit.
 */
#include "game/Scripts/Player/PlayerFallState.h"

#include <cmath>

#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

namespace {
constexpr float kHeavyLandingSpeed = 160;
}

void PlayerFallState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.jumpGravityScale = p.normalGravityScale;
    // Has to come before jump_SO is played, so that the mark is cleared on the record being left.
    if (auto so = CurrentRecord(p)) so->canTransition = false;
    SetDrag(p, 0);
    p.PlayAnimation(p.jump_SO, 0);
}

void PlayerFallState::OnUpdate() {
    Player& p = *currentPlayer;
    auto so = CurrentRecord(p);
    if (!so) return;
    switch (so->overrideAnimTag) {
        case OverrideAnimTag::Jump:
            p.canSwitchState = false;
            // Remembered during the flight because the speed may already be gone once the ground
            // is reported. The sign is dropped, so 170 in either direction sets it.
            if (std::fabs(VerticalSpeed(p)) > kHeavyLandingSpeed) fastFall = true;
            if (p.isGrounded) {
                if (fastFall) {
                    p.PlayAnimation(p.land_SO, 0);
                } else {
                    p.PlayAnimation(p.idle_SO, 0.1f);
                    p.SwitchPlayerState(PlayerState::IdleState);
                }
            }
            break;
        case OverrideAnimTag::Fall:
            p.canSwitchState = false;
            if (p.isGrounded) {
                if (std::fabs(VerticalSpeed(p)) > kHeavyLandingSpeed) {
                    p.PlayAnimation(p.land_SO, 0);
                } else {
                    p.PlayAnimation(p.idle_SO, 0.1f);
                    p.SwitchPlayerState(PlayerState::IdleState);
                }
            }
            break;
        case OverrideAnimTag::Land: {
            p.canSwitchState = true;
            if (!p.isGrounded) p.PlayAnimation(p.jump_SO, 0.05f);
            // A wish to move cuts the landing clip short; otherwise it plays to 98% before idle.
            if (p.targetSpeed != 0) {
                p.SwitchPlayerState(PlayerState::RunState);
                return;
            }
            float n = 0;
            if (ClipTime(p, n) && n >= 0.98f) {
                p.PlayAnimation(p.idle_SO, 0);
                p.SwitchPlayerState(PlayerState::IdleState);
            }
            break;
        }
        default:
            break;
    }
}

void PlayerFallState::OnFixedUpdate() {
    currentPlayer->Run();
}

void PlayerFallState::OnExit() {
    Player& p = *currentPlayer;
    p.currentSpeed = 0;
    p.jumpGravityScale = 1;
    StopBody(p);
    // Left set, it would turn the next light landing into a heavy one.
    fastFall = false;
}

}  // namespace game
