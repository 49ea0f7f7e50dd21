/*
 * Runs one enemy fighter: its health and ShaQi, its timed choice of what to do next, its walking
 * and its reaction to hits. Each frame turns it towards the target, lets CheckMinionState pick a
 * state once the wait is over, updates the running state and recovers ShaQi; the physics step adds
 * gravity and walks by moveDir. TakeDamage lowers health, passes the hit to ConsumeShaQi, which
 * may break the guard, and then decides between dying, holding firm and flinching. The AI, the
 * combat code and the facing code share currentMinionState, recoverShaQiConstantly and dontFlip,
 * so a change to one of these reaches all three. InitMinion has to run before the first frame,
 * since it fills the statistics and the list the AI picks from.
 */
#include "game/Scripts/Minion/Minion.h"

#include <algorithm>
#include <cmath>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/WarningLight.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/TimeScaleMixer.h"
#include "game/Scripts/Minion/MinionStates.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/UI/HealthBar/Minion_1_Data/Minion_1_FillBar.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "game/Scripts/Utility/RoutineUtils.h"

namespace game {

void RegisterMinion(engine::TypeRegistry& types) {
    engine::RegisterComponent<Minion>(types, "Minion", [](auto& r) {
        Character::RegisterFields(r);
        r.Field("maxShaQi", &Minion::maxShaQi);
        r.Field("redWarningLight", &Minion::redWarningLight);
        r.Field("blueWarningLight", &Minion::blueWarningLight);
        r.Field("maxDistance", &Minion::maxDistance);
        r.Field("minDistance", &Minion::minDistance);
        r.Field("attackDistance", &Minion::attackDistance);
        r.Field("faceDir", &Minion::faceDir);
        r.Field("rotateAccel", &Minion::rotateAccel);
        r.Field("gravityScale", &Minion::gravityScale);
        r.Field("shaqiRecoverPercent", &Minion::shaqiRecoverPercent);
        r.Field("minWaitingDuration", &Minion::minWaitingDuration);
        r.Field("maxWaitingDuration", &Minion::maxWaitingDuration);
    });
}

namespace {

// A value missing from the name table is written as its number, so logs and traces still show
// something usable.
std::string MinionStateName(MinionState state) {
    for (auto& [name, value] : engine::EnumNames<MinionState>::Table())
        if (value == state) return name;
    return std::to_string(static_cast<int32_t>(state));
}

// Each switch gets a new object, so nothing kept in a state's fields carries over from its last
// visit. A value outside the enum gives null.
std::unique_ptr<IState> MakeState(MinionState state) {
    switch (state) {
        case MinionState::IdleState:
            return std::make_unique<MinionIdleState>();
        case MinionState::MoveState:
            return std::make_unique<MinionMoveState>();
        case MinionState::AttackState:
            return std::make_unique<MinionAttackState>();
        case MinionState::ParryState:
            return std::make_unique<MinionParryState>();
        case MinionState::HurtState:
            return std::make_unique<MinionHurtState>();
        case MinionState::DieState:
            return std::make_unique<MinionDieState>();
    }
    return nullptr;
}

// The tutorial's rules apply only where its manager exists, and not in its final fight.
TeachStageManager* TeachBeforeFight() {
    // One null answer covers both "no tutorial" and "final fight", so callers need a single test
    // to know whether lesson rules apply.
    TeachStageManager* teach = TeachStageManager::Instance();
    return teach && teach->currentTeachStage != TeachStage::Fight ? teach : nullptr;
}

// Climbs from the parent upwards, and the nearest ancestor with such a bar below it wins. The
// engine-wide search is the last resort and may hand the same bar to several minions.
template <class Bar>
Bar* FindBar(const engine::Node& self) {
    // The bars of the minion's own template first: with several minions alive each keeps its own.
    for (const engine::Node* n = self.Parent(); n; n = n->Parent())
        if (Bar* b = n->FindInChildren<Bar>()) return b;
    return engine::Engine::Get().FindFirst<Bar>();
}

}  // namespace

// ---- life cycle ----

void Minion::OnCreate() {
    Character::OnCreate();
    minionAnimation = GetNode().FindInChildren<MinionAnimation>();
    minionWeapon = GetNode().FindInChildren<MinionWeapon>();
    shaqiFillBar = FindBar<Minion_1_ShaqiFillBar>(GetNode());
    healthFillBar = FindBar<Minion_1_HealthFillBar>(GetNode());
}

void Minion::OnStart() {
    InitMinion();
}

void Minion::InitMinion() {
    if (engine::Engine::Get().Scenes().ActiveName() == "EndlessModeScene")
        EndlessModeLevelUp();
    else
        InitMinionData();
    // The animation player already shows its first clip; recorded without a request.
    if (minionAnimation) minionAnimation->currentAnimationSO = idle;
    InitMinionStateMachineList();
    SetWeaponStateOverrideAnimationSO();
    if (!Weapon())
        engine::Log::Error("Minion on '" + GetNode().Name() + "': needs a MinionWeapon with weapon data");
    // Goes straight to the machine: SwitchMinionState returns early when currentMinionState
    // already equals the asked state, which would leave the minion without a running state object.
    SwitchMinionStateMachine(MinionState::IdleState);
}

// The order is a contract: CheckTargetDistance and the tutorial's lists name states by position
// here, 0 idle, 1 move, 2 attack, 3 parry. Hurt and die are left out so the AI cannot choose them.
void Minion::InitMinionStateMachineList() {
    minionStateMachineList = {MinionState::IdleState, MinionState::MoveState, MinionState::AttackState,
                              MinionState::ParryState};
}

// Copies the weapon's clips over the minion's own fields; without a weapon the fields keep what
// they had.
void Minion::SetWeaponStateOverrideAnimationSO() {
    WeaponSO* w = Weapon();
    if (!w) return;
    idle = w->idle_SO;
    hurt_back_SOList = w->hurt_back_SOList;
    hurt_back_heavy = w->hurt_back_heavy_SO;
    hurt_front = w->hurt_front_SO;
    die = w->die_SO;
}

void Minion::OnFrame() {
    // Cleared before any state code runs in this step, so a state that asks for its own
    // replacement is not destroyed while its method is still executing.
    retiredStates_.clear();
    Character::OnFrame();
    FlipTo();
    // Comes before the state's update, so a state chosen now gets its first OnUpdate in the same
    // frame.
    CheckMinionState();
    if (currentStateMachine) currentStateMachine->OnUpdate();
    // shaqiRecoverPercent is a fraction per second, not a number out of 100: 0.2 with a maxShaQi
    // of 100 restores 20 a second, about 5 seconds from empty to full.
    ConstantRecoverShaQi(shaqiRecoverPercent * maxShaQi * engine::Time::DeltaTime());
}

void Minion::OnPhysicsStep() {
    retiredStates_.clear();
    if (rb) rb->AddForce(engine::Physics::Gravity() * gravityScale, engine::ForceMode::Acceleration);
    if (currentStateMachine) currentStateMachine->OnFixedUpdate();
    // 0 walks the way the minion faces and 1 backs off without turning. With another value, such
    // as the -1 set in ParrySuccess, the velocity is left alone.
    if (moveDir == 0)
        Walk(faceDir);
    else if (moveDir == 1)
        Walk(-faceDir);
}

void Minion::OnDisable() {
    RetireStateMachine();
}

// Null when the weapon component or its data is absent, so callers have to test the result.
WeaponSO* Minion::Weapon() const {
    return minionWeapon ? minionWeapon->minionWeaponSO.get() : nullptr;
}

// ---- data ----

void Minion::UpdateBars() {
    // A maximum of 0 is drawn as an empty bar, which avoids dividing by it.
    if (healthFillBar) healthFillBar->UpdateHealthBar(maxHP != 0 ? currentHP / maxHP : 0);
    if (shaqiFillBar) shaqiFillBar->UpdateShaqiBar(maxShaQi != 0 ? currentShaQi / maxShaQi : 0);
}

void Minion::InitMinionData() {
    currentHP = maxHP;
    currentShaQi = maxShaQi;
    if (healthFillBar) healthFillBar->UpdateHealthBar(1);
    if (shaqiFillBar) shaqiFillBar->UpdateShaqiBar(1);
}

void Minion::ResetMinionData(float newMaxHP, float newMaxShaQi) {
    maxHP = newMaxHP;
    maxShaQi = newMaxShaQi;
    InitMinionData();
}

// Raises the maxima in place, starting from their present values, so it has to run once per
// minion: at level 1 a second call would turn 150 into 225.
void Minion::EndlessModeLevelUp() {
    maxHP = LevelUpMathematic(maxHP);
    maxShaQi = LevelUpMathematic(maxShaQi);
    InitMinionData();
}

float Minion::LevelUpMathematic(float value) const {
    EnemySpawnManager* spawner = EnemySpawnManager::Instance();
    // Without a spawner the level counts as 0, which applies no growth but still rounds the value.
    return LevelUpMathematic(value, spawner ? spawner->level : 0);
}

float Minion::LevelUpMathematic(float value, int level) {
    // Single precision, step by step, then halves to the even neighbour: 337.5 -> 338, 2.5 -> 2.
    float v = value;
    // A starting value of 100 at level 3 goes 150, 225, 337.5. At level 0 the loop does not run.
    for (int i = 0; i < level; ++i) v *= 1.5f;
    // nearbyint follows the current rounding mode, whose default sends ties to the even neighbour;
    // std::round would make 2.5 into 3.
    return std::nearbyint(v);
}

void Minion::UpdateShaQi(float value, bool plus) {
    // Stops recovery as well as loss, since both go through this method.
    if (TeachStageManager* teach = TeachStageManager::Instance(); teach && teach->dontConsumeShaQi) return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // drain of 50 from 30 ends at 0, the value ConsumeShaQi tests for.
    currentShaQi = std::clamp(currentShaQi + (plus ? value : -value), 0.0f, std::max(maxShaQi, 0.0f));
    if (shaqiFillBar) shaqiFillBar->UpdateShaqiBar(maxShaQi != 0 ? currentShaQi / maxShaQi : 0);
}

void Minion::ConstantRecoverShaQi(float value) {
    if (!recoverShaQiConstantly) return;
    UpdateShaQi(value, true);
    // Ends the broken phase within 0.1 of full instead of asking for exact equality. Until then
    // the AI may only walk and hits count 1.5 times.
    if (std::fabs(currentShaQi - maxShaQi) < 0.1f) {
        recoverShaQiConstantly = false;
        damageMultiplier = 1;
    }
}

// ---- facing and moving ----

void Minion::FlipTo() {
    // With no target, or while dontFlip is set, both the facing and a half-finished turn stay as
    // they are. A target at exactly the same x also keeps the old facing.
    if (!target || dontFlip) return;
    float dx = target->WorldPosition().x - GetNode().WorldPosition().x;
    if (dx > 0)
        faceDir = 1;
    else if (dx < 0)
        faceDir = -1;
    targetScale = faceDir == 1 ? 1.0f : -1.0f;
    engine::Vec3 scale = GetNode().LocalScale();
    // The turn is a change of the x scale through 0, at rotateAccel units a second: from -1 to 1
    // is a distance of 2, so a value of 10 takes 0.2 seconds.
    scaleX = engine::MoveTowards(scale.x, targetScale, rotateAccel * engine::Time::DeltaTime());
    bool snap =
        currentMinionState == MinionState::AttackState || currentMinionState == MinionState::HurtState;
    // Attacking and being hurt take the full facing at once; a part-way scale would leave the body
    // narrowed during the blow.
    scale.x = snap ? static_cast<float>(faceDir) : scaleX;
    GetNode().SetLocalScale(scale);
}

// Turns at once to the side stored by the last hit in currentAtkInfo, then lets FlipTo work again
// after TakeDamage has locked it.
void Minion::HurtFlip() {
    // A record without a side (a broken guard before any hit) keeps the facing.
    if (currentAtkInfo.hitedDir != 0) faceDir = currentAtkInfo.hitedDir > 0 ? 1 : -1;
    engine::Vec3 scale = GetNode().LocalScale();
    scale.x = static_cast<float>(faceDir);
    GetNode().SetLocalScale(scale);
    dontFlip = false;
}

void Minion::Walk(int dir) {
    if (!rb) return;
    // Keeps the vertical velocity, so walking does not cancel a fall, and holds z at 0 to stay in
    // the plane of the fight.
    rb->SetVelocity({speed * static_cast<float>(dir), rb->Velocity().y, 0});
}

// Between the two distances moveDir is left as it was, which stops the minion from jittering at a
// limit. With limits of 2 and 6 it approaches at 7, goes on approaching at 4 and backs off only
// below 2.
void Minion::EmergencyCheck() {
    if (!target) return;
    float dx = std::fabs(target->WorldPosition().x - GetNode().WorldPosition().x);
    if (dx > maxDistance)
        moveDir = 0;
    else if (dx < minDistance)
        moveDir = 1;
}

// ---- states and the AI ----

void Minion::SwitchMinionState(MinionState newState) {
    // Asking for the running state does not restart it and does not draw a new waiting time.
    if (newState == currentMinionState) return;
    MinionState old = currentMinionState;
    // Written before the swap so that code run during the swap already reads the new state; a
    // refused swap puts the old one back.
    currentMinionState = newState;
    if (!SwitchMinionStateMachine(newState)) {
        currentMinionState = old;
        return;
    }
    waitingDuration = engine::Random::Range(minWaitingDuration, maxWaitingDuration);
}

bool Minion::SwitchMinionStateMachine(MinionState newState) {
    return SwapStateMachine(MakeState(newState), MinionStateName(newState));
}

void Minion::CheckMinionState() {
    // While switching is blocked the timer stands still, so the rest of the wait is served
    // afterwards.
    if (!canSwitchState) return;
    if (waitingTimer < waitingDuration) {
        waitingTimer += engine::Time::DeltaTime();
        return;
    }
    waitingTimer = 0;
    // Every new choice starts from walking speed, whatever the speed was set to before.
    speed = walkSpeed;
    int index = CheckTargetDistance();
    // The tutorial's lists come from outside this class, so an index is checked before it is used.
    if (index < 0 || index >= static_cast<int>(minionStateMachineList.size())) {
        engine::Log::Error("未知的玩家状态: " + std::to_string(index));
        return;
    }
    SwitchMinionState(minionStateMachineList[static_cast<size_t>(index)]);
}

int Minion::CheckTargetDistance() {
    // Index 0 is the idle state: with nobody to fight there is nothing to choose.
    if (!target) return 0;
    allowedStateOptions.clear();
    float dx = std::fabs(target->WorldPosition().x - GetNode().WorldPosition().x);
    // A broken guard or a target out of reach allows walking only, so no attack or parry starts
    // during ShaQi recovery.
    if (recoverShaQiConstantly || dx > attackDistance)
        allowedStateOptions = {1};
    else if (TeachStageManager* teach = TeachBeforeFight())
        SetAllowedStateMachine(teach->overrideEnemyTeachStage);
    else
        allowedStateOptions = {1, 2, 3};
    return WeightedRandom(allowedStateOptions);
}

void Minion::SetAllowedStateMachine(const std::vector<int>& stateIndex) {
    allowedStateOptions.clear();
    allowedStateOptions.insert(allowedStateOptions.end(), stateIndex.begin(), stateIndex.end());
}

// A list of {1, 2, 2} picks 2 twice as often as 1. An empty list gives 0, the idle state.
int Minion::WeightedRandom(const std::vector<int>& list) {
    // Weights are repeats: every entry has the same chance.
    if (list.empty()) return 0;
    return list[static_cast<size_t>(engine::Random::Range(static_cast<int>(list.size())))];
}

void Minion::UpdateComboSO(int i) {
    WeaponSO* w = Weapon();
    if (!w || i < 0 || i >= static_cast<int>(w->weaponComboList.size())) {
        engine::Log::Error("Minion on '" + GetNode().Name() + "': no combo " + std::to_string(i));
        // Emptied so that a bad index cannot leave the previous combo to be played on.
        minionCombo.clear();
        return;
    }
    minionCombo = w->weaponComboList[static_cast<size_t>(i)].comboList;
}

// A null clip is ignored and the current one plays on, which lets callers pass null for an empty
// list.
void Minion::PlayAnimation(const SO& so, float crossFade) {
    if (minionAnimation && so) minionAnimation->ChangeAnimation(so, crossFade, 0);
}

// ---- combat ----

void Minion::HitWeaponFX(HitWeaponType weaponType, bool isRandom) {
    switch (weaponType) {
        case HitWeaponType::Leg:
            PlayerSounds::PlayFX("LegAttack", isRandom);
            break;
        case HitWeaponType::Blade:
            PlayerSounds::PlayFX("BladeHit", isRandom);
            PlayerSounds::PlayFX("AddBladeHit", isRandom);
            break;
        case HitWeaponType::Arrow:
            break;
    }
}

void Minion::BeginInvulnerable(float seconds) {
    // The routine is handed a guarded reference, so a flag change that comes after the minion is
    // gone does nothing.
    engine::Ref<Minion> self(this);
    StartRoutine(RoutineUtils::WaitAndSetBool(
        [self](bool v) {
            if (self) self->SetInvulnerable(v);
        },
        seconds, true, false));
}

void Minion::ConsumeShaQi(AtkInfo atkInfo) {
    BeginInvulnerable(0.1f);
    // A minion whose guard is broken loses no further ShaQi, so hits cannot hold back its
    // recovery.
    if (!recoverShaQiConstantly) UpdateShaQi(static_cast<float>(atkInfo.impulse), false);
    // At 0 every ShaQi hit breaks again, also one in the frame of the first break.
    if (currentShaQi <= 0) {
        recoverShaQiConstantly = true;
        currentShaQi = 0;
        // TakeDamage has already subtracted the health for this hit, so the multiplier starts with
        // the next one: a damage of 10 costs 10 now and 15 then.
        damageMultiplier = 1.5f;
        BreakShaQi(atkInfo);
    }
}

void Minion::BreakShaQi(const AtkInfo& atkInfo) {
    // Asking Exists first keeps a break from creating the log where nobody has used it.
    if (HitLog::Exists()) HitLog::Instance().NoteBreak();
    EventCenter& events = EventCenter::Instance();
    // A direction of 0 sends no impulse, but the break event and the slow motion below still
    // follow.
    if (atkInfo.hitedDir >= 1)
        events.EventTrigger(Events::ShaQiBreakImpulse, -90.0f);
    else if (atkInfo.hitedDir <= -1)
        events.EventTrigger(Events::ShaQiBreakImpulse, 90.0f);
    events.EventTrigger(Events::EnemyShaQiBreak);
    StartRoutine(BreakShaQiTimeSlow());
}

engine::Routine Minion::BreakShaQiTimeSlow() {
    constexpr float kDuration = 0.2f;
    float elapsed = 0;
    // This routine's share of the time scale; given back when it ends or its minion goes.
    TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("shaqiBreak", 1);
    for (;;) {
        if (elapsed >= kDuration) {
            slow.Set(1);
            co_return;
        }
        elapsed += engine::Time::DeltaTime();
        float t = elapsed / kDuration;
        // The scale climbs from about 0.25 to 1: halfway, t = 0.5 gives 0.25 + 0.25 = 0.5, and
        // full speed is back once t * t reaches 0.75, at t of about 0.87.
        slow.Set(t * t < 0.75f ? t * t + 0.25f : 1.0f);
        co_await engine::NextFrame{};
    }
}

void Minion::SetRecoil(float force) {
    // Works on the clip that is current at the call, so callers start the hurt clip first; in the
    // other order the push would land in the clip being left.
    if (!minionAnimation || !minionAnimation->currentAnimationSO) return;
    // The push is written into the shared record: every fighter using it recoils the same way.
    auto& shifts = minionAnimation->currentAnimationSO->shiftTriggerList;
    // Replaces the first entry instead of adding one, so repeated hits do not pile up pushes in
    // the record.
    ShiftTrigger push(0.05f, force, 5);
    if (shifts.empty())
        shifts.push_back(push);
    else
        shifts[0] = push;
}

void Minion::TakeDamage(AtkInfo atkInfo) {
    // A dying minion takes no more hits, so its death is not started twice.
    if (currentMinionState == MinionState::DieState) return;
    BeginInvulnerable(0.1f);
    // Kept for HurtFlip, which reads the side of the hit later.
    currentAtkInfo = atkInfo;
    currentHP -= damageMultiplier * static_cast<float>(atkInfo.damage);
    ConsumeShaQi(atkInfo);
    UpdateBars();
    if (auto* cam = CameraController::Instance())
        cam->StartShake(atkInfo.cameraShakeMagnitude, atkInfo.cameraShakeDirection, 0, true);
    // A blow taken without flinching is still heard (the hurt and die states sound the others). Its
    // clips are the first of each set: a random pick would draw from the game's random numbers and
    // change the course of the fight after it.
    if (currentHP <= 0) {
        currentHP = 0;
        // Dead may refill a training minion instead of killing it, so the state afterwards, not
        // the health, tells which of the two happened.
        Dead();
        if (currentMinionState != MinionState::DieState)
            HitWeaponFX(atkInfo.hitWeaponType, false);  // refilled
        return;
    }
    // From level 5 on a hit no longer makes the minion flinch; its health and ShaQi have already
    // been lowered above.
    if (EnemySpawnManager* spawner = EnemySpawnManager::Instance(); spawner && spawner->level > 4) {
        HitWeaponFX(atkInfo.hitWeaponType, false);
        return;
    }
    // Armoured attacks give way only to a Shadow attack; light ones to anything.
    const AnimationSO* playing = minionAnimation ? minionAnimation->currentAnimationSO.get() : nullptr;
    // Judged by the playing clip and not by the state, because the clip carries the kind of
    // attack.
    if (playing && playing->animationType == AnimationType::Attack &&
        (playing->atkType == AttackType::Heavy || playing->atkType == AttackType::Blue ||
         playing->atkType == AttackType::Red) &&
        atkInfo.attackType != AttackType::Shadow) {
        HitWeaponFX(atkInfo.hitWeaponType, false);
        return;
    }
    // SwitchMinionState ignores a switch to the running state, so a further blow is counted
    // instead of starting the reaction again.
    if (currentMinionState == MinionState::HurtState) {
        ++hurtCount;
        return;
    }
    SwitchMinionState(MinionState::HurtState);
    // The product is 1 when the hit's direction and the facing agree: the back clip plays and a
    // repel of 8 becomes a push of -8. Opposite signs, or a direction of 0, take the other branch
    // with +8.
    if (atkInfo.hitedDir * faceDir >= 1) {
        PlayAnimation(hurt_back_SOList.empty() ? nullptr : hurt_back_SOList[0], 0);
        SetRecoil(-static_cast<float>(atkInfo.repel));
    } else {
        // Holds the facing while the front clip plays; HurtFlip releases it.
        dontFlip = true;
        PlayAnimation(hurt_front, 0);
        SetRecoil(static_cast<float>(atkInfo.repel));
    }
}

void Minion::ParrySuccess(AtkInfo atkInfo) {
    if (currentMinionState != MinionState::ParryState) return;
    // An impulse equal to the ShaQi left is enough to break the guard: 20 against 20 leaves 0. The
    // successful path further down therefore always keeps some.
    if (currentShaQi - static_cast<float>(atkInfo.impulse) <= 0) {
        // The guard breaks; the break itself (slow motion, 1.5 multiplier) waits for a ShaQi hit.
        SwitchMinionState(MinionState::HurtState);
        EventCenter::Instance().EventTrigger(Events::ParryStop, currentCharacterIndex);
        UpdateShaQi(static_cast<float>(atkInfo.impulse), false);
        if (rb) rb->SetVelocity({0, 0, 0});
        PlayAnimation(hurt_back_SOList.empty() ? nullptr : hurt_back_SOList[0], 0);
        SetRecoil(-50);
        return;
    }
    if (HitLog::Exists()) HitLog::Instance().NoteParried(false);
    PlayerSounds::PlayFX("ParrySuccess", true);
    // Stops OnPhysicsStep from walking; otherwise the next step would overwrite the velocity
    // zeroed here.
    moveDir = -1;
    if (rb) rb->SetVelocity({0, 0, 0});
    if (auto* cam = CameraController::Instance())
        cam->StartShake(atkInfo.cameraShakeMagnitude, atkInfo.cameraShakeDirection, 0, true);
    if (WeaponSO* w = Weapon()) {
        // parryDir counts from 1, so 1 takes the first clip. With 0, or a number past the end of
        // the list, the parry still succeeds but no clip is played.
        int i = atkInfo.parryDir - 1;
        if (i >= 0 && i < static_cast<int>(w->parry_success_SOList.size()))
            PlayAnimation(w->parry_success_SOList[static_cast<size_t>(i)], 0.05f);
    }
    UpdateShaQi(static_cast<float>(atkInfo.impulse), false);
}

void Minion::Dead() {
    if (!TeachBeforeFight()) {
        SwitchMinionState(MinionState::DieState);
        return;
    }
    // A training minion cannot die before the final lesson.
    currentHP = maxHP;
    // TakeDamage drew the bar before calling this method, so the refill has to be drawn again.
    if (healthFillBar) healthFillBar->UpdateHealthBar(1);
}

// ---- sensors ----

void Minion::TargetDetected(engine::Node* targetTransform) {
    // The minion's own node is ignored, so its sensor cannot make it chase itself. A later
    // detection replaces the earlier target.
    if (targetTransform && targetTransform != &GetNode()) target = targetTransform;
}

void Minion::TargetLost(engine::Node* targetTransform) {
    if (!targetTransform || targetTransform == &GetNode()) return;
    target = nullptr;
    // A dying minion finishes dying: going idle would leave it standing at 0 forever.
    if (currentMinionState == MinionState::DieState) return;
    // Does not ask canSwitchState, so losing the target also interrupts a state that blocks the
    // AI.
    SwitchMinionState(MinionState::IdleState);
    PlayAnimation(idle, 0.1f);
}

// ---- trace ----

namespace {
struct MinionTraceSection {
    bool added = false;
};

engine::Trace::Json WarningShown(const Minion& m) {
    // Red is asked first and wins if both lights flash; with neither the trace shows null.
    if (m.redWarningLight && m.redWarningLight->IsFlashing()) return "red";
    if (m.blueWarningLight && m.blueWarningLight->IsFlashing()) return "blue";
    return nullptr;
}
}  // namespace

// The section covers all minions, so one flag per engine keeps it from being added again by the
// next minion that calls this.
void Minion::AddTraceSection() {
    bool& added = engine::Engine::Get().State<MinionTraceSection>().added;
    if (added) return;
    added = true;
    // Captures no minion and looks up the engine at each trace, so the section keeps working after
    // the minion that added it is gone.
    engine::Trace::AddSection("minions", []() -> engine::Trace::Json {
        engine::Trace::Json list = engine::Trace::Json::array();
        engine::Engine* e = engine::Engine::Current();
        if (!e) return list;
        for (Minion* m : e->FindAll<Minion>()) {
            // A minion spawned this frame starts (and takes its level) in the next one.
            if (!m->Started()) continue;
            engine::Trace::Json j;
            engine::Vec3 pos = m->GetNode().WorldPosition();
            j["state"] = MinionStateName(m->currentMinionState);
            j["x"] = pos.x;
            j["y"] = pos.y;
            j["faceDir"] = m->faceDir;
            j["hp"] = m->currentHP;
            j["maxHp"] = m->maxHP;
            j["shaqi"] = m->currentShaQi;
            j["maxShaQi"] = m->maxShaQi;
            j["broken"] = m->recoverShaQiConstantly;
            const AnimationSO* so =
                m->minionAnimation ? m->minionAnimation->currentAnimationSO.get() : nullptr;
            j["anim"] = so ? engine::Resources::Get().RecordPath(so) : std::string();
            // Null unless the clip is an attack, since atkType says nothing useful about other
            // clips.
            j["attackType"] = so && so->animationType == AnimationType::Attack
                                  ? engine::Trace::Json(engine::EnumName(so->atkType))
                                  : engine::Trace::Json(nullptr);
            // A negative index means no combo and becomes null, which keeps it apart from combo 0.
            j["combo"] = m->currentComboIndex >= 0 ? engine::Trace::Json(m->currentComboIndex)
                                                   : engine::Trace::Json(nullptr);
            j["warning"] = WarningShown(*m);
            list.push_back(j);
        }
        return list;
    });
}

}  // namespace game
