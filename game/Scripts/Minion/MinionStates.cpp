/*
 * Drives an enemy through idle, walking, attacking, parrying, being hurt and dying. Entering a
 * state prepares the shared Minion. The frame step then compares the current record's play
 * fraction or tag with fixed points to start the next record, hand over to another state or remove
 * the minion. States talk to the AI through canSwitchState and to the walking code through
 * moveDir. OnEnter has to run before the other calls because it sets currentMinion, and OnExit
 * takes back the drag, light, invulnerability and attack marks that must not leak into the next
 * state.
 */
#include "game/Scripts/Minion/MinionStates.h"

#include <cmath>

#include "engine/animation/Clip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Body.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/Effect/WarningLight.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

namespace {

// Gives null for a character that is not a Minion. The states use the result unchecked, so they
// may be entered with a Minion only.
Minion* AsMinion(Character* c) {
    return dynamic_cast<Minion*>(c);
}

// The animation player shows the current record's clip (it is not still cross-fading to it).
bool InClip(const Minion& m) {
    return m.minionAnimation && m.minionAnimation->IsCurrentClip();
}

// How far the shown play of the clip has got, 0..1; a clip that does not loop stays at its end.
float Fraction(const Minion& m) {
    return m.minionAnimation ? m.minionAnimation->PlayFraction() : 0.0f;
}

std::shared_ptr<AnimationSO> Current(const Minion& m) {
    return m.minionAnimation ? m.minionAnimation->currentAnimationSO : nullptr;
}

// False when the clip is not shown yet: the frame step ends there.
bool ApplyShiftTriggers(Minion& m) {
    if (!m.minionAnimation) return true;
    return m.minionAnimation->RunTimedEntries({.pushes = true}, m.rb.Get(), static_cast<float>(m.faceDir));
}

// Hurt and death raise the drag to brake the knockback; hurt puts it back to 0 on exit, while
// death has no exit step.
void SetDrag(Minion& m, float drag) {
    if (m.rb) m.rb->drag = drag;
}

void StopBody(Minion& m) {
    if (m.rb) m.rb->SetVelocity({0, 0, 0});
}

void StopLights(Minion& m) {
    if (m.blueWarningLight) m.blueWarningLight->StopWarning();
    if (m.redWarningLight) m.redWarningLight->StopWarning();
}

// Entering an attack clears the flag and leaving it sets the flag again, which ties the warning
// lights to the attack state.
void SuppressLights(Minion& m, bool dontPlay) {
    if (m.blueWarningLight) m.blueWarningLight->dontPlay = dontPlay;
    if (m.redWarningLight) m.redWarningLight->dontPlay = dontPlay;
}

// The member pointer picks which of the weapon's records to read. Without a weapon the result is
// null, and callers pass that on to PlayAnimation.
std::shared_ptr<AnimationSO> WeaponRecord(const Minion& m, std::shared_ptr<AnimationSO> WeaponSO::*field) {
    WeaponSO* w = m.Weapon();
    return w ? w->*field : nullptr;
}

// With moveDir at -1 neither branch runs, so the current clip is left alone.
void PlayWalk(Minion& m, float crossFade) {
    if (m.moveDir == 0)
        m.PlayAnimation(WeaponRecord(m, &WeaponSO::move_front_SO), crossFade);
    else if (m.moveDir == 1)
        m.PlayAnimation(WeaponRecord(m, &WeaponSO::move_back_SO), crossFade);
}

}  // namespace

// ---- idle ----

void MinionIdleState::OnEnter(Character* character) {
    // No clip is started here: attack and hurt play an idle record themselves just before they
    // switch to this state.
    currentMinion = AsMinion(character);
    currentMinion->canSwitchState = true;
    currentMinion->moveDir = -1;
}

// ---- move ----

void MinionMoveState::OnEnter(Character* character) {
    currentMinion = AsMinion(character);
    currentMinion->canSwitchState = true;
    engine::Log::Info("敌人进入moveState");
    // Picks 0 or 1, toward or away from the facing, and keeps that choice for the whole stay in
    // this state.
    currentMinion->moveDir = engine::Random::Range(2);
}

void MinionMoveState::OnUpdate() {
    PlayWalk(*currentMinion, 0.2f);
}

void MinionMoveState::OnFixedUpdate() {
    currentMinion->EmergencyCheck();
}

// ---- attack ----

void MinionAttackState::OnEnter(Character* character) {
    currentMinion = AsMinion(character);
    Minion& m = *currentMinion;
    // Holds off the AI's choice until the combo has ended; the idle state opens it again.
    m.canSwitchState = false;
    TeachStageManager* teach = TeachStageManager::Instance();
    int index;
    // Lessons before or after the Fight stage dictate the combo; otherwise it is drawn from the
    // weapon's list.
    if (teach && teach->currentTeachStage != TeachStage::Fight) {
        index = teach->designatedComboIndex;
    } else {
        WeaponSO* w = m.Weapon();
        randomComboIndex = engine::Random::Range(w ? static_cast<int>(w->weaponComboList.size()) : 0);
        index = randomComboIndex;
    }
    // The combo must be set before minionCombo is tested and its first record played below.
    m.UpdateComboSO(index);
    m.currentComboIndex = index;
    comboCount = 0;
    m.moveDir = -1;
    StopBody(m);
    if (m.minionCombo.empty()) {
        // Nothing to attack with: let the AI choose again.
        m.canSwitchState = true;
        // Leaves before the lights are released and the attack is registered with the GameManager.
        return;
    }
    m.PlayAnimation(m.minionCombo[0], 0);
    m.dontFlip = false;
    SuppressLights(m, false);
    // Paired with RemoveAttackingState in OnExit, under the same character index.
    if (GameManager::Exists()) GameManager::Instance().AddAttackingState(m.currentCharacterIndex);
    engine::Log::Info("敌人进入attackState");
}

void MinionAttackState::OnUpdate() {
    Minion& m = *currentMinion;
    // During a cross-fade the fraction does not yet belong to the new record, so nothing may be
    // judged by it.
    if (!InClip(m)) return;
    std::shared_ptr<AnimationSO> current = Current(m);
    if (!current) return;
    const float fraction = Fraction(m);
    // The idle record is started first because the idle state plays nothing itself. The switch
    // puts a fresh state object in place of this one, so the step must end here.
    if (fraction >= 0.98f) {
        m.PlayAnimation(WeaponRecord(m, &WeaponSO::idle_SO), 0);
        m.SwitchMinionState(MinionState::IdleState);
        return;
    }
    const float length = m.minionAnimation->stateInfo.length;
    if (!current->isEndAtk) {
        // nextComboTime is in the same unit as the clip length, so dividing gives a fraction: 0.6
        // in a clip of length 1.2 opens the next hit at 0.5. A length of 0 is kept out of the
        // division.
        if (length > 0 && fraction >= current->nextComboTime / length) {
            // The minion may turn again between two hits of the combo.
            m.dontFlip = false;
            // With three records, comboCount 2 gives 2 + 1 >= 3 and nothing follows; the last
            // record then plays on to the 0.98 test above.
            if (comboCount + 1 >= static_cast<int>(m.minionCombo.size())) return;
            ++comboCount;
            m.PlayAnimation(m.minionCombo[static_cast<size_t>(comboCount)], 0);
        }
    } else if (std::fabs(m.GetNode().LocalScale().x - 1) <= 0.05f) {
        // Only a right-facing end attack holds its facing.
        m.dontFlip = true;
    }
    m.minionAnimation->RunTimedEntries({.sounds = true, .pushes = true, .windows = true, .marks = true},
                                       m.rb.Get(), static_cast<float>(m.faceDir));
}

// Runs on any switch away, so a combo that was cut short is cleaned up like a finished one.
void MinionAttackState::OnExit() {
    Minion& m = *currentMinion;
    comboCount = 0;
    m.currentComboIndex = -1;
    m.dontFlip = false;
    SuppressLights(m, true);
    if (GameManager::Exists()) GameManager::Instance().RemoveAttackingState(m.currentCharacterIndex);
}

// ---- parry ----

void MinionParryState::OnEnter(Character* character) {
    currentMinion = AsMinion(character);
    Minion& m = *currentMinion;
    // The AI may leave the parry at will, except while a successful answer is playing, when
    // OnUpdate locks it.
    m.canSwitchState = true;
    engine::Log::Info("敌人进入parryState");
    m.moveDir = engine::Random::Range(2);
    EventCenter::Instance().EventTrigger(Events::ParryStart, m.currentCharacterIndex);
    // Lasts for the whole state; OnExit must clear it or the minion would stay invulnerable.
    m.SetInvulnerable(true);
}

void MinionParryState::OnUpdate() {
    Minion& m = *currentMinion;
    std::shared_ptr<AnimationSO> current = Current(m);
    // The answer to a parried blow holds the minion in place and locks the AI until 0.97 of its
    // clip. Then a new walking direction is drawn and the walk-back record takes over, which lets
    // later frames reach the walking branch if that record has another tag.
    if (current && current->overrideAnimTag == OverrideAnimTag::ParrySuccess) {
        m.canSwitchState = false;
        m.moveDir = -1;
        // The fraction is read from the answer's own clip, not the one it replaces.
        if (InClip(m) && Fraction(m) >= 0.97f) {
            m.moveDir = engine::Random::Range(2);
            m.canSwitchState = true;
            m.PlayAnimation(WeaponRecord(m, &WeaponSO::move_back_SO), 0.1f);
        }
    } else {
        m.EmergencyCheck();
        PlayWalk(m, 0.2f);
    }
    ApplyShiftTriggers(m);
}

void MinionParryState::OnExit() {
    currentMinion->SetInvulnerable(false);
}

// ---- hurt ----

void MinionHurtState::OnEnter(Character* character) {
    // No reaction is started here. OnUpdate goes by the tag of the record that is already playing.
    currentMinion = AsMinion(character);
    Minion& m = *currentMinion;
    m.canSwitchState = false;
    SetDrag(m, 5);
    m.moveDir = -1;
    StopLights(m);
    PlayerSounds::PlayFX("BladeHit", true);
    PlayerSounds::PlayFX("AddBladeHit", true);
}

void MinionHurtState::OnUpdate() {
    Minion& m = *currentMinion;
    if (!InClip(m)) return;
    std::shared_ptr<AnimationSO> current = Current(m);
    if (!current) return;
    // Restarts the reaction for hits that came in during the current one. The index is clamped, so
    // a list with a single record serves both entries: min(1, 0) gives 0.
    auto knockBack = [&m](size_t entry) {
        if (m.hurt_back_SOList.empty()) return;
        auto& so = m.hurt_back_SOList[std::min(entry, m.hurt_back_SOList.size() - 1)];
        m.PlayAnimation(so, 0);
        if (so) {
            // The push takes its strength from the latest hit, so a repel of 10 becomes -10. It is
            // written into the shared record itself, replacing the first entry, and stays there
            // until something overwrites it.
            ShiftTrigger push(0.05f, -static_cast<float>(m.currentAtkInfo.repel), 5);
            if (so->shiftTriggerList.empty())
                so->shiftTriggerList.push_back(push);
            else
                so->shiftTriggerList[0] = push;
        }
        // Hits are used up together: three since the last reaction still cause one new reaction.
        m.hurtCount = 0;
    };
    switch (current->overrideAnimTag) {
        // The lower reaction answers with entry 1 and the upper one with entry 0. If those entries
        // carry the opposite tags, a run of hits alternates between the two.
        case OverrideAnimTag::HurtBackDown:
            if (m.hurtCount != 0) {
                m.HitWeaponFX(m.currentAtkInfo.hitWeaponType);
                knockBack(1);
            }
            break;
        case OverrideAnimTag::HurtBackTop:
            if (m.hurtCount != 0) {
                m.HitWeaponFX(m.currentAtkInfo.hitWeaponType);
                knockBack(0);
            }
            break;
        case OverrideAnimTag::HurtFront:
            if (m.hurtCount != 0) {
                m.HitWeaponFX(m.currentAtkInfo.hitWeaponType);
                // The facing is corrected before the back reaction starts, as the front reaction
                // has no repeat of its own.
                m.HurtFlip();
                knockBack(0);
            }
            break;
        // Further hits do not restart this reaction; hurtCount is left for OnExit to clear.
        case OverrideAnimTag::HurtHeavy:
            // Once per heavy reaction.
            if (!heavySounded_) m.HitWeaponFX(m.currentAtkInfo.hitWeaponType);
            heavySounded_ = true;
            break;
        case OverrideAnimTag::Die:
            isDead = true;
            // Skips the return to idle below, which would bring a dying minion back under the AI.
            return;
        default:
            break;
    }
    // The clip is tested again because knockBack may just have started another record, whose
    // fraction is not valid yet.
    if (InClip(m) && Fraction(m) >= 0.97f && !isDead) {
        m.HurtFlip();
        m.PlayAnimation(m.idle, 0);
        m.SwitchMinionState(MinionState::IdleState);
        return;
    }
    ApplyShiftTriggers(m);
}

void MinionHurtState::OnExit() {
    Minion& m = *currentMinion;
    m.hurtCount = 0;
    SetDrag(m, 0);
    // Without this the rest of the knockback would carry on into the next state with no drag to
    // slow it.
    StopBody(m);
}

// ---- die ----

void MinionDieState::OnEnter(Character* character) {
    currentMinion = AsMinion(character);
    Minion& m = *currentMinion;
    m.canSwitchState = false;
    m.dontFlip = true;
    SetDrag(m, 5);
    m.moveDir = -1;
    m.PlayAnimation(m.die, 0);
    StopLights(m);
    // The fade lasts exactly as long as the death clip, or 0 when there is no record or clip.
    deadDuration = m.die && m.die->animationClip ? m.die->animationClip->length : 0;
    if (m.alphaController) m.alphaController->FadeOut(deadDuration);
    m.HitWeaponFX(m.currentAtkInfo.hitWeaponType);
    PlayerSounds::PlayFX("EnemyDie", true);
}

void MinionDieState::OnUpdate() {
    Minion& m = *currentMinion;
    // gone_ lets the removal and the scene's follow-up happen once, even if further frames arrive.
    if (!gone_ && InClip(m) && Fraction(m) >= 0.97f) {
        gone_ = true;
        // The camera must let go of the node before it is destroyed.
        if (auto* cam = CameraController::Instance()) cam->RemoveLookTarget(&m.GetNode());
        m.hurtCount = 0;
        SetDrag(m, 10);
        StopBody(m);
        // The whole template goes: body, bars and sensors.
        engine::Node* root = m.GetNode().Parent() ? m.GetNode().Parent() : &m.GetNode();
        // The lines below still use the minion, so this relies on the node outliving the call.
        engine::Object::Destroy(root);
        const std::string scene = engine::Engine::Get().Scenes().ActiveName();
        // Endless mode asks for the next enemy and the lesson is told of the death; in other
        // scenes nothing follows.
        if (scene == "EndlessModeScene") {
            if (EnemySpawnManager* spawner = EnemySpawnManager::Instance()) spawner->SpawnEnemyEndless();
        } else if (scene == "TeachModeScene") {
            if (TeachStageManager* teach = TeachStageManager::Instance()) teach->TeachEnemyDead();
        }
    }
    ApplyShiftTriggers(m);
}

}  // namespace game
