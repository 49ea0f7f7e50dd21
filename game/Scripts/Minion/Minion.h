#pragma once
// The enemy fighter: its data, the frame and physics-step driver, facing, the AI's choice of the
// next state, health and ShaQi with the break and its slow motion, taking hits and parries, death,
// and the strength scaling of endless mode. The six states live in their own classes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Scripts/DataAssets/AnimationSO.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/Minion/MinionState.h"
#include "game/Scripts/Utility/IState.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace game {

class MinionAnimation;
class MinionWeapon;
class WarningLight;
class WeaponSO;
class Minion_1_ShaqiFillBar;
class Minion_1_HealthFillBar;

class Minion : public Character, public IDamageable, public IParry, public ITargetDetect, public IWallDetect {
public:
    using SO = std::shared_ptr<AnimationSO>;

    float maxShaQi = 100;
    float currentShaQi = 0;
    float damageMultiplier = 1;  // 1.5 while the ShaQi is broken
    engine::Ref<MinionAnimation> minionAnimation;
    engine::Ref<MinionWeapon> minionWeapon;
    MinionState currentMinionState = MinionState::IdleState;
    engine::Ref<WarningLight> redWarningLight, blueWarningLight;
    bool canSwitchState = false;
    int32_t hurtCount = 0;  // hits taken while already hurt; the hurt state consumes them
    int32_t moveDir = -1;   // -1 no walking, 0 toward the facing, 1 away from it
    float maxDistance = 50;
    float minDistance = 20;
    float attackDistance = 30;
    bool dontFlip = false;
    int32_t faceDir = -1;
    float targetScale = 0;
    float scaleX = 0;
    float rotateAccel = 10;
    float gravityScale = 25;
    bool recoverShaQiConstantly = false;  // the ShaQi is broken and refilling
    float shaqiRecoverPercent = 0.3f;
    engine::Ref<Minion_1_ShaqiFillBar> shaqiFillBar;
    engine::Ref<Minion_1_HealthFillBar> healthFillBar;
    float minWaitingDuration = 0.05f, maxWaitingDuration = 0.1f;
    float waitingDuration = 0, waitingTimer = 0;
    std::vector<MinionState> minionStateMachineList;
    std::vector<int> allowedStateOptions;
    std::vector<SO> minionCombo;
    int32_t currentComboIndex = -1;  // the combo the attack state plays; -1 outside it (traces)
    SO idle;
    std::vector<SO> hurt_back_SOList;
    SO hurt_back_heavy, hurt_front, die;

    // --- life cycle ---
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

    // --- data ---
    void InitMinionData();
    void ResetMinionData(float newMaxHP, float newMaxShaQi);
    // value × 1.5^level of the endless spawner, rounded with halves to even.
    float LevelUpMathematic(float value) const;
    static float LevelUpMathematic(float value, int level);

    // --- facing and moving ---
    void FlipTo();
    void HurtFlip();
    void Walk(int dir);
    void EmergencyCheck();

    // --- states and the AI ---
    std::string StateName() const override { return engine::EnumName(currentMinionState); }
    std::pair<float, float> ShaQiGauge() const override { return {currentShaQi, maxShaQi}; }
    void SwitchMinionState(MinionState newState);
    int CheckTargetDistance();
    void SetAllowedStateMachine(const std::vector<int>& stateIndex);
    void UpdateComboSO(int i);
    // Plays a record from its start.
    void PlayAnimation(const SO& so, float crossFade);
    WeaponSO* Weapon() const;

    // --- combat ---
    void HitWeaponFX(HitWeaponType weaponType, bool isRandom = true);
    bool IsInvulnerable() const override { return isInvulnerable_; }
    void SetInvulnerable(bool value) override { isInvulnerable_ = value; }
    void TakeDamage(AtkInfo atkInfo) override;
    void ConsumeShaQi(AtkInfo atkInfo) override;
    void ParrySuccess(AtkInfo atkInfo) override;
    void ParryFailed() override {}

    // --- sensors ---
    void TargetDetected(engine::Node* targetTransform) override;
    void TargetLost(engine::Node* targetTransform) override;
    bool IsWallDetected() const override { return isWallDetected_; }
    void SetWallDetected(bool value) override { isWallDetected_ = value; }
    void WallDetected(WallDir) override { isWallDetected_ = true; }
    void WallUnDetected() override { isWallDetected_ = false; }

    // The "minions" section of the current engine's traces; added once.
    static void AddTraceSection();

private:
    void InitMinion();
    void InitMinionStateMachineList();
    void EndlessModeLevelUp();
    // Exits the current state object and enters a fresh one; false (error logged, nothing changed)
    // for a value without a state class.
    bool SwitchMinionStateMachine(MinionState newState);
    void SetWeaponStateOverrideAnimationSO();
    void ConstantRecoverShaQi(float value);
    void UpdateShaQi(float value, bool plus);
    static int WeightedRandom(const std::vector<int>& list);
    void CheckMinionState();
    void BreakShaQi(const AtkInfo& atkInfo);
    engine::Routine BreakShaQiTimeSlow();
    void Dead();
    void BeginInvulnerable(float seconds);
    void UpdateBars();
    // Replaces the first push of the record just started (the recoil of a hit or a broken guard).
    void SetRecoil(float force);

    bool isInvulnerable_ = false;
    bool isWallDetected_ = false;
};

}  // namespace game
