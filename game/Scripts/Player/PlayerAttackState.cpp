/*
 * Runs the attack clips of a combo and decides on each update whether the next one may begin.
 * OnUpdate divides a clip by elapsed seconds into a lock-out, a buffer stretch lasting until the
 * record's nextComboTime, and a combo window. The buffer stretch only marks canTransition on the
 * record; ComboWindow spends that mark by playing the follow-up. The chain itself lives on the
 * player, where StartAttack writes the same fields. OnEnter has to come first because it sets
 * currentPlayer, and OnExit drops the chain.
 */
#include "game/Scripts/Player/PlayerAttackState.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/Scripts/Effect/BoneEffect.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Player/PlayerStateHelpers.h"

namespace game {

using namespace player_states;

namespace {
constexpr float kLockOut = 0.15f;  // seconds into an attack during which inputs are thrown away
// Counts the opener too, which StartAttack puts into exitedAnimationSOs: with six attacks there, a
// seventh is not played.
constexpr size_t kLongestChain = 6;
}  // namespace

void PlayerAttackState::OnEnter(Character* character) {
    currentPlayer = AsPlayer(character);
    Player& p = *currentPlayer;
    p.canSwitchState = false;
    p.currentSpeed = 0;
    dontHaveEnoughShaQi = false;
    if (!GameManager::Exists()) {
        engine::Log::Warning("Adding attacking state");
        return;
    }
    GameManager::Instance().AddAttackingState(p.currentCharacterIndex);
}

void PlayerAttackState::OnUpdate() {
    Player& p = *currentPlayer;
    float n = 0;
    if (!ClipTime(p, n)) return;
    std::shared_ptr<AnimationSO> current = CurrentRecord(p);
    if (!current) return;
    n = PlayFraction(p);
    // n is a fraction of the clip while the limits below are in seconds, so half of a 0.8 s clip
    // gives 0.4.
    const float t = n * p.playerAnimation->stateInfo.length;

    // Tested before the windows, so no follow-up can start in the last 2% of the clip.
    if (n >= 0.98f) {
        p.PlayAnimation(p.idle_SO, 0);
        p.SwitchPlayerState(PlayerState::IdleState);
        return;
    }
    if (t < kLockOut) {
        p.canSwitchState = false;
        p.inputCount = 0;
        // ResetComboInfo leaves this mark set on the current record, so it is cleared early; a
        // stale one would trigger a follow-up without any input.
        current->canTransition = false;
    } else if (t < current->nextComboTime) {
        p.canSwitchState = false;
        if (p.inputCount >= 1 && !current->isEndAtk) current->canTransition = true;
        if (p.enemyBreak) {
            // The enemy's guard broke: a follow-up attack cuts in at once.
            p.enemyBreak = false;
            if (p.insertatk_SOList.empty()) return;
            auto& insert =
                p.insertatk_SOList[engine::Random::Range(static_cast<int>(p.insertatk_SOList.size()))];
            p.PlayAnimation(insert, 0.05f);
            if (insert) insert->canTransition = true;
            return;
        }
    } else {
        p.canSwitchState = true;
        if (!ComboWindow(*current)) return;
    }
    if (dontHaveEnoughShaQi) return;
    if (!RunTimedEntries(p, {.sounds = true, .pushes = true, .windows = true, .marks = true})) return;
    if (p.boneEffect) p.boneEffect->AttackAnimBlur(p.canBlur, p.blurStrength);
    if (p.canBlur) p.SetBlur(p.blurStrength);
}

bool PlayerAttackState::ComboWindow(AnimationSO& record) {
    Player& p = *currentPlayer;
    if (record.canTransition) {
        ++p.comboCount;
        record.canTransition = false;
        if (p.exitedAnimationSOs.size() >= kLongestChain) return true;
        // The step index and the string grow together: a light opener followed by a heavy input
        // gives comboCount 1 and "01", so attack_SO[1] of the matching combo is next.
        if (!p.UpdateComboAtkSO()) return true;
        std::shared_ptr<AnimationSO> next = p.ComboAttack();
        if (!next) return true;
        // Checked before the attack joins the chain or the gauge is charged, so a refused heavy
        // attack costs nothing.
        if (next->atkType == AttackType::Heavy && !p.CheckShaQiValue(next->shaqiConsumption)) {
            dontHaveEnoughShaQi = true;
            return false;
        }
        dontHaveEnoughShaQi = false;
        p.exitedAnimationSOs.push_back(next);
        p.PlayAnimation(next, 0);
        if (next->atkType == AttackType::Heavy) {
            p.PayHeavyAttack(*next);
            p.AttackSign(AttackType::Heavy);
        } else if (p.atkType == AttackType::Light) {
            p.AttackSign(AttackType::Light);
        }
        p.MaybePlayVoice();
        return true;
    }
    if (p.inputCount >= 1) {
        // An input after the buffer window: a repeat of the opener's type waits for the clip's end,
        // anything else starts a new chain at the next step.
        if (p.atkType == record.atkType && p.comboCount == 0) return false;
        record.canTransition = true;
        p.inputCount = 0;
        // The mark set above makes the next pass increment this to 0, so the new chain begins with
        // attack_SO[0] and a one-digit comboString.
        p.comboCount = -1;
        p.comboString.clear();
        p.exitedAnimationSOs.clear();
        p.TeachSign("0");
    }
    return true;
}

void PlayerAttackState::OnFixedUpdate() {}

void PlayerAttackState::OnExit() {
    Player& p = *currentPlayer;
    p.ResetComboInfo();
    dontHaveEnoughShaQi = false;
    if (GameManager::Exists()) GameManager::Instance().RemoveAttackingState(p.currentCharacterIndex);
}

}  // namespace game
