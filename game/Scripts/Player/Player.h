#pragma once
// The player character: its state machine, the automatic walk/run/fall changes, facing and turning,
// the enemies in range, the weapon set's animations the states play, health and ShaQi.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/Player/PlayerState.h"
#include "game/Scripts/Utility/IState.h"
#include "game/Scripts/Utility/Interfaces.h"
#include "game/Settings/InputControl/PlayerInputControl.h"

namespace engine {
class AudioSource;
class Material;
}  // namespace engine

namespace game {

class PlayerAnimation;
class PlayerWeapon;
class BoneEffect;

class Player : public Character, public IDamageable, public IParry, public ITargetDetect, public IWallDetect {
public:
    using SO = std::shared_ptr<AnimationSO>;

    engine::Ref<PlayerAnimation> playerAnimation;
    PlayerState currentPlayerState = PlayerState::IdleState;
    engine::Ref<PlayerWeapon> playerWeapon;
    engine::Ref<BoneEffect> boneEffect;  // attack blur source
    AttackType atkType = AttackType::Light;
    std::vector<SO> exitedAnimationSOs;
    bool canSwitchState = false;
    engine::Vec2 inputDir;
    int faceDir = 1;
    float accelRate = 0;
    float targetScale = 0;
    float scaleX = 0;
    float rotateAccel = 10;
    bool isTurning = false;
    float turnSpeedThreshold = 0.75f;
    float enterRunDuration = 1;
    float enterRunTimer = 0;
    float jumpForce = 60;
    float jumpGravityScale = 0;
    bool canHeal = true;
    float healthRecoverSpeed = 100;
    float deadRoutineDuration = 2;
    int hurtCount = 0;
    float parrySuccessConsumption = 15;
    float perfectParryDuration = 0.2f;
    float parryTimer = 0;
    bool isParrying = false;
    float shadowTransitionDuration = 0.5f;
    float shadowTransitionDistance = 15;
    engine::Ref<engine::AudioSource> footStepAudioSource;
    int footStepRequest = 0;  // bumped by every start and stop; a source for an older one is stale
    bool enemyBreak = false;
    std::vector<engine::Ref<engine::Node>> targetList;
    int inputCount = 0;
    int comboCount = 0;
    std::string comboString;
    // The locomotion and reaction set of the weapon in hand, copied from it.
    SO idle_SO, move_front_SO, move_back_SO, run_SO, run_end_SO, run_turn_SO, front_dodge_SO, back_dodge_SO,
        jump_SO, fall_SO, land_SO;
    std::vector<SO> hurt_back_SOList;
    SO hurt_back_heavy_SO, hurt_front_SO;
    SO parry_duration_SO;
    std::vector<SO> parry_success_SOList;
    SO parry_frontmove_SO, parry_backmove_SO;
    SO equip_SO, unequip_SO, medicine_SO;
    std::vector<SO> insertatk_SOList, specialatk_SOList;
    std::vector<SO> attack_SO;
    std::shared_ptr<engine::Material> blurMaterial;
    float blurMultiplier = 0.02f;
    bool canBlur = false;
    float blurStrength = 0;

    // --- life cycle ---
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

    // --- input handlers ---
    void LightAttack();
    void HeavyAttack();
    void ParryStart();
    void ParryCancel();
    void Dodge();
    void Jump();
    void SwitchMeleeWeapon();
    void Medicine();
    void Pause();
    void LightAttack(const InputContext&) { LightAttack(); }
    void HeavyAttack(const InputContext&) { HeavyAttack(); }
    void ParryStart(const InputContext&) { ParryStart(); }
    void ParryCancel(const InputContext&) { ParryCancel(); }
    void SwitchMeleeWeapon(const InputContext&) { SwitchMeleeWeapon(); }
    void Dodge(const InputContext&) { Dodge(); }
    void Jump(const InputContext&) { Jump(); }
    void Medicine(const InputContext&) { Medicine(); }
    void Pause(const InputContext&) { Pause(); }
    void DisablePlayerInputControl();

    // --- states ---
    std::string StateName() const override { return PlayerStateName(currentPlayerState); }
    std::pair<float, float> ShaQiGauge() const override;
    void SwitchPlayerState(PlayerState newState);
    // Exits the current state object and enters a new one for the value; false (with the error
    // logged, nothing changed) for a value that has no state object.
    bool SwitchPlayerStateMachine(PlayerState newState);
    // Plays a record of the set in hand from its start.
    void PlayAnimation(const SO& so, float crossFade);

    // --- movement and facing ---
    void Run();
    void StartRun();
    void CancelRun();
    void HurtFlip();
    void SetBlur(float blurAmount);
    void GetFootStepAudioSource(engine::AudioSource* source);
    void StartFootSteps();
    void StopFootSteps();
    bool HasTarget() const { return static_cast<bool>(target); }

    // --- attacks and combos ---
    void StartAttack(AttackType inputAtkType);
    // Appends the last input to the chain and takes the first combo of the set in hand whose name
    // begins with it; false (and no attack list) when none does.
    bool UpdateComboAtkSO();
    void ResetComboInfo();
    // The attack of the chain at comboCount; null past the end of the list.
    SO ComboAttack() const;
    // The battle cry that goes with two attacks in five.
    void MaybePlayVoice();
    // Pays a heavy attack's ShaQi from the set in hand and pauses its regeneration.
    void PayHeavyAttack(const AnimationSO& attack);
    // The tutorial sign of an attack that starts with the weapon in hand ("1" .. "4").
    void AttackSign(AttackType type);

    // --- weapon sets ---
    void EquipWeapon();
    void UnequipWeapon();
    void SwitchWeapon();
    void SetWeaponStateOverrideAnimationSO();
    WeaponSO* CurrentWeaponSO() const;
    WeaponSO* LastWeaponSO() const;
    bool WeaponInHand() const;

    // --- health and ShaQi ---
    float healthRecoverValue() const { return maxHP * 0.4f; }
    void UpdateHP(float value, bool plus);
    void RecoverHealth();
    void UpdateShaQi(float value, bool plus);
    void RecoverLastWeaponShaQi(float value);
    bool CheckShaQiValue(int value) const;
    void RecoverOrConsumeShaQi(bool plus);
    void RecoverShaQiTimer();
    void EnemyBreakShaQi();
    void InitPlayerData();
    void InitPlayerShaQi();
    void BreakShaQi() { ParryFailed(); }
    void UpdateParryTimer();

    // --- IParry ---
    void ParrySuccess(AtkInfo atkInfo) override;
    // The guard breaks: it is lowered and the player is hittable again at once.
    void ParryFailed() override;

    // --- perfect dodge and counter ---
    void Perfect();
    engine::Routine WaitToShadowTransition();
    engine::Routine ShadowTransitionFinished();

    // --- IDamageable ---
    bool IsInvulnerable() const override { return isInvulnerable_; }
    void SetInvulnerable(bool value) override { isInvulnerable_ = value; }
    void TakeDamage(AtkInfo atkInfo) override;
    void ConsumeShaQi(AtkInfo atkInfo) override;

    // --- ITargetDetect ---
    void TargetDetected(engine::Node* targetTransform) override;
    void TargetLost(engine::Node* targetTransform) override;

    // --- IWallDetect: the player only keeps the flag ---
    bool IsWallDetected() const override { return isWallDetected_; }
    void SetWallDetected(bool value) override { isWallDetected_ = value; }
    void WallDetected(WallDir) override {}
    void WallUnDetected() override {}

    // --- medicine, death, tutorial ---
    void SetHealFlag() { canHeal = true; }
    engine::Routine StartRecoverHealth();
    void Dead();
    engine::Routine DeadRoutine();
    void TeachFinished();
    // Every tutorial mission sign goes through these two; they reach the tutorial's stage manager
    // when the scene has one, and do nothing elsewhere.
    void TeachSign(const char* sign);
    void TeachResetMission();

    // Invulnerable now and hittable again after `seconds` of game time (blows, follow-up attacks).
    void BeginInvulnerable(float seconds);

    // The "player" section of the current engine's traces; added once.
    static void AddTraceSection();

private:
    void FlipTo();
    void CheckPlayerState();
    void CleanTargetList();
    void SwitchIfNot(PlayerState state);
    // Tells the HUD the ShaQi of the set in hand.
    void RaiseShaQi() const;

    bool isInvulnerable_ = false;
    bool isWallDetected_ = false;
};

}  // namespace game
