// Attacks and combos, the guard and its answers, the perfect counter with its shadow transition.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Body.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

namespace {
constexpr float kVoiceChance = 0.4f;
// A gauge of exactly 5 still lets the guard begin; anything less does not.
constexpr float kMinGuardShaQi = 5;

}  // namespace

// Listeners get the fill of the set in hand, or 0 when there is no set. Code that changes a gauge
// calls this so that the display follows.
void Player::RaiseShaQi() const {
    WeaponSO* w = CurrentWeaponSO();
    EventCenter::Instance().EventTrigger(Events::PlayerShaQiUpdate, w ? w->shaQiPercentage() : 0);
}

// ---- attacks ----

void Player::LightAttack() {
    StartAttack(AttackType::Light);
}

void Player::HeavyAttack() {
    StartAttack(AttackType::Heavy);
}

// Emptying the chain between the swap and the attack sends StartAttack through its opener branch,
// so the light opener is looked up afresh instead of continuing from the former attack_SO.
void Player::SwitchMeleeWeapon() {
    if (!canSwitchState) return;
    SwitchWeapon();
    ResetComboInfo();
    StartAttack(AttackType::Light);
}

// Gives null outside the list. comboCount is -1 while PlayerAttackState has a new chain pending,
// and a chain can also run past the last attack of its combo.
Player::SO Player::ComboAttack() const {
    if (comboCount < 0 || static_cast<size_t>(comboCount) >= attack_SO.size()) return nullptr;
    return attack_SO[static_cast<size_t>(comboCount)];
}

void Player::StartAttack(AttackType inputAtkType) {
    atkType = inputAtkType;
    ++inputCount;  // counted even when nothing else happens: this is how attacks buffer inputs
    if (!canSwitchState) return;
    // Comes before the lookup because UpdateComboAtkSO searches the combos of the set in hand.
    EquipWeapon();
    if (exitedAnimationSOs.empty()) {
        if (!UpdateComboAtkSO()) return;  // no combo of the set in hand begins with the input
        SO opener = ComboAttack();
        if (!opener) return;
        exitedAnimationSOs.push_back(opener);
        if (inputAtkType == AttackType::Heavy) {
            if (!CheckShaQiValue(opener->shaqiConsumption)) {
                // The opener is already in exitedAnimationSOs and its digit in comboString.
                // Without this reset the next press would find a chain under way and skip the
                // opener branch.
                ResetComboInfo();
                return;
            }
            PayHeavyAttack(*opener);
        }
    }
    TeachSign("0");
    AttackSign(inputAtkType);
    MaybePlayVoice();
    PlayAnimation(ComboAttack(), 0);
    SwitchIfNot(PlayerState::AttackState);
}

// Adds the current input to the chain's string and takes the first combo whose name begins with
// the result. With combos named "001" and "01", light then heavy gives "01", which passes over the
// first and picks the second. List order decides between several matches. On failure attack_SO is
// left empty, but the added digit stays until the string is cleared.
bool Player::UpdateComboAtkSO() {
    if (atkType == AttackType::Heavy)
        comboString += '1';
    else if (atkType == AttackType::Light)
        comboString += '0';
    engine::Log::Info(comboString);
    if (WeaponSO* w = CurrentWeaponSO())
        for (const WeaponComboInfo& combo : w->weaponComboList)
            if (combo.comboName.starts_with(comboString)) {
                attack_SO = combo.comboList;
                return true;
            }
    attack_SO.clear();
    return false;
}

// The step, the string and the list of played attacks have to be cleared together: StartAttack
// takes an empty exitedAnimationSOs to mean that no chain is running, and its next input must then
// become the first digit and step 0.
void Player::ResetComboInfo() {
    if (playerAnimation && playerAnimation->currentAnimationSO)
        playerAnimation->currentAnimationSO->canTransition = true;
    comboCount = 0;
    inputCount = 0;
    comboString.clear();
    exitedAnimationSOs.clear();
    enemyBreak = false;
    if (playerAnimation) {
        playerAnimation->triggeredAudio.clear();
        playerAnimation->triggeredShifts.clear();
    }
    TeachSign("0");
}

void Player::PayHeavyAttack(const AnimationSO& attack) {
    UpdateShaQi(static_cast<float>(attack.shaqiConsumption), false);
    RaiseShaQi();
    // Restarts the wait that RecoverShaQiTimer measures, so the gauge does not begin to refill
    // right after a heavy attack.
    if (WeaponSO* w = CurrentWeaponSO()) w->recoverShaQiTimer = 0;
}

// The sign depends on both set and attack: a heavy attack gives "2" with Weapon1 and "4" with
// Weapon2. Any other set, or another attack type, sends nothing.
void Player::AttackSign(AttackType type) {
    WeaponSO* w = CurrentWeaponSO();
    if (!w || (type != AttackType::Light && type != AttackType::Heavy)) return;
    bool heavy = type == AttackType::Heavy;
    if (w->weaponState == WeaponState::Weapon1) TeachSign(heavy ? "2" : "1");
    if (w->weaponState == WeaponState::Weapon2) TeachSign(heavy ? "4" : "3");
}

void Player::MaybePlayVoice() {
    if (engine::Random::Value() < kVoiceChance) PlayerSounds::PlayFX("PlayerVoice");
}

// ---- the guard ----

void Player::ParryStart() {
    WeaponSO* w = CurrentWeaponSO();
    // Measured on the set in hand before drawing: unarmed, the stand set's gauge decides.
    if (!w || w->currentShaQi < kMinGuardShaQi || currentPlayerState == PlayerState::HurtState) return;
    // Each new guard opens its own perfect window, since ParrySuccess calls a parry perfect while
    // this is below perfectParryDuration.
    parryTimer = 0;
    isParrying = true;
    EventCenter::Instance().EventTrigger(Events::ParryStart, currentCharacterIndex);
    EquipWeapon();
    SetInvulnerable(true);
    speed = walkSpeed;
    SwitchIfNot(PlayerState::ParryState);
}

void Player::ParryCancel() {
    EventCenter::Instance().EventTrigger(Events::ParryStop, currentCharacterIndex);
    isParrying = false;
    parryTimer = 0;
    speed = moveSpeed;
    // The guard's flags and speed are already given back here, but a dodge or a hurt reaction
    // keeps its velocity and its clip.
    if (currentPlayerState == PlayerState::DodgeState || currentPlayerState == PlayerState::HurtState) return;
    if (rb) rb->SetVelocity({0, 0, 0});
    currentSpeed = 0;
    TeachResetMission();
    // An answer being played finishes first; the parry state ends it.
    if (playerAnimation && playerAnimation->currentAnimationSO &&
        playerAnimation->currentAnimationSO->overrideAnimTag == OverrideAnimTag::ParrySuccess)
        return;
    // From idle only the clip needs changing, and an attack is left to play on; other states
    // return to idle.
    if (currentPlayerState == PlayerState::IdleState) {
        PlayAnimation(idle_SO, 0.1f);
    } else if (currentPlayerState != PlayerState::AttackState) {
        SwitchPlayerState(PlayerState::IdleState);
        PlayAnimation(idle_SO, 0.1f);
    }
}

// Counting stops once the perfect window has passed, so the timer tells an early parry from a late
// one, not how long the guard has been held.
void Player::UpdateParryTimer() {
    if (currentPlayerState == PlayerState::ParryState && parryTimer < perfectParryDuration)
        parryTimer += engine::Time::DeltaTime();
}

// Judges a blow that met the guard. A red blow, or a gauge that parrySuccessConsumption would
// bring to zero or less, ends in ParryFailed; that amount is compared here, not charged. Within
// the perfect window the parry is free, and a blue blow leads to the counter instead of an answer
// clip. A late parry pays the impulse, three times over for blue: impulse 10 costs 30.
void Player::ParrySuccess(AtkInfo atkInfo) {
    if (currentPlayerState != PlayerState::ParryState || atkInfo.characterIndex != currentCharacterIndex)
        return;
    if (atkInfo.attackType == AttackType::Red) {
        ParryFailed();
        engine::Log::Info("角色受到红光攻击");
        return;
    }
    WeaponSO* w = CurrentWeaponSO();
    if (!w || w->currentShaQi - parrySuccessConsumption <= 0) {
        ParryFailed();
        return;
    }
    if (parryTimer < perfectParryDuration) {
        HitLog::Instance().NoteParried(true);
        EventCenter::Instance().EventTrigger(Events::PerfectParry);
        TeachSign("a");
        if (atkInfo.attackType == AttackType::Blue) {
            PlayerSounds::PlayFX("ParryWhiteLight");
            Perfect();
            return;
        }
    } else {
        HitLog::Instance().NoteParried(false);
        TeachSign("7");
        int cost = atkInfo.attackType == AttackType::Blue ? atkInfo.impulse * 3 : atkInfo.impulse;
        UpdateShaQi(static_cast<float>(cost), false);
    }
    PlayerSounds::PlayFX("ParrySuccess");
    if (auto* cam = CameraController::Instance())
        cam->StartShake(atkInfo.cameraShakeMagnitude, atkInfo.cameraShakeDirection, 0, true);
    // parryDir counts from 1, so direction 1 picks answer 0. A direction of 0 becomes -1 and is
    // refused along with those past the end of the list.
    int answer = atkInfo.parryDir - 1;
    if (answer < 0 || static_cast<size_t>(answer) >= parry_success_SOList.size()) {
        engine::Log::Error("Player on '" + GetNode().Name() + "': no parry answer for direction " +
                           std::to_string(atkInfo.parryDir));
        return;
    }
    PlayAnimation(parry_success_SOList[static_cast<size_t>(answer)], 0.05f);
}

// Takes back the guard's protection and slow walk without changing the state. ConsumeShaQi also
// calls it when a hit empties the gauge.
void Player::ParryFailed() {
    EventCenter::Instance().EventTrigger(Events::ParryStop, currentCharacterIndex);
    SetInvulnerable(false);
    speed = moveSpeed;
    TeachSign("0");
}

// ---- the perfect counter ----

void Player::Perfect() {
    EquipWeapon();
    GameManager::Instance().isShadowing = true;
    SwitchIfNot(PlayerState::AttackState);
    if (specialatk_SOList.empty())
        engine::Log::Error("Player on '" + GetNode().Name() + "': no counter attack in the set in hand");
    else
        PlayAnimation(specialatk_SOList[0], 0);
    // The routine gives back what is set up around it: at its end it clears isShadowing and the
    // invulnerability and fades the player in again.
    StartRoutine(WaitToShadowTransition());
    SetInvulnerable(true);
    if (alphaController) alphaController->FadeOut(shadowTransitionDuration);
    TeachSign("b");
}

engine::Routine Player::WaitToShadowTransition() {
    float elapsed = 0;
    CameraController* cam = CameraController::Instance();
    float cameraSpeed = cam ? cam->cameraMoveSpeed : 0;
    if (cam) cam->cameraMoveSpeed = 0;
    // Carries the slide past the target in the facing direction: with a distance of 3 and the
    // target at x 10, faceDir 1 ends at 13 and faceDir -1 at 7. Without a target, or with a wall
    // detected at it, the destination stays the starting point.
    float offset = shadowTransitionDistance * static_cast<float>(faceDir);
    engine::Vec3 from = GetNode().WorldPosition();
    engine::Vec3 destination = from;
    if (target) {
        IWallDetect* wall = target->Find<IWallDetect>();
        if (!wall || !wall->IsWallDetected())
            destination = {target->WorldPosition().x + offset, from.y, from.z};
    }
    EventCenter::Instance().EventTrigger(Events::PlayerLightDim, 0.0f);
    // The slow motion is this routine's share of the time scale, given back when it ends.
    TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("perfectCounter", 1);
    while (elapsed < shadowTransitionDuration) {
        // Standing time (the pause, a hit-stop) stands the slide still too: it moves by steps of
        // its progress, not of time, so it would otherwise run on behind the pause menu.
        if (engine::Time::DeltaTime() <= 0) {
            co_await engine::NextFrame{};
            continue;
        }
        elapsed += engine::Time::DeltaTime();
        float k = elapsed / shadowTransitionDuration;
        // The cube makes a slow start and a fast finish: halfway through, k is 0.5 and t only
        // 0.125.
        float t = k * k * k;
        // At t 0.125 the share is 0.525. The ramp reaches 1 just as t reaches 0.6, so full speed
        // returns without a jump.
        slow.Set(t < 0.6f ? t + 0.4f : 1.0f);
        // The camera may be gone with its scene while the routine runs.
        if (cam && CameraController::Instance() == cam)
            cam->cameraMoveSpeed = engine::MoveTowards(cam->cameraMoveSpeed, cameraSpeed, t);
        SetBlur(engine::Time::TimeScale() * blurMultiplier);
        engine::Vec3 at = GetNode().WorldPosition();
        // The fraction is taken of the distance still left, not of the whole way. In the last pass
        // elapsed has reached the duration, so t clamps to 1 and the player lands exactly on the
        // destination.
        GetNode().SetWorldPosition(at + (destination - at) * std::clamp(t, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    slow.Release();
    SetInvulnerable(false);
    GameManager::Instance().isShadowing = false;
    if (alphaController) alphaController->FadeIn(shadowTransitionDuration);
    // Chained from here so that the light returns only after the slide and the slow motion are
    // over.
    StartRoutine(ShadowTransitionFinished());
}

engine::Routine Player::ShadowTransitionFinished() {
    EventCenter::Instance().EventTrigger(Events::PlayerLightReturn, 1.0f);
    float elapsed = 0;
    while (elapsed < shadowTransitionDuration) {
        elapsed += engine::Time::DeltaTime();
        float u = elapsed / shadowTransitionDuration;
        // Fades the leftover blur over the first fifth of the routine: from 0.2 of blurMultiplier
        // at the start to 0.1 at u 0.1, then none.
        SetBlur(u < 0.2f ? blurMultiplier * (0.2f - u) : 0.0f);
        co_await engine::NextFrame{};
    }
}

// ---- tutorial ----

void Player::TeachSign(const char* sign) {
    // Only the first character is passed on. Outside the tutorial there is no manager, so callers
    // may send signs without checking.
    if (TeachStageManager* manager = TeachStageManager::Instance(); manager && sign && sign[0])
        manager->UpdateTeachStageMission(sign[0]);
}

void Player::TeachResetMission() {
    if (TeachStageManager* manager = TeachStageManager::Instance()) manager->ResetProcessingMission();
}

}  // namespace game
