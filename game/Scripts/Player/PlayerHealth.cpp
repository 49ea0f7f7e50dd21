// Health, the ShaQi gauges of the weapon sets, being hit, the medicine and death.
#include <algorithm>
#include <cmath>

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/resources/Resources.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/AlphaController.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerLightSetting.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "game/Scripts/Utility/RoutineUtils.h"

namespace game {

namespace {

// Gauges never drop below this floor, so an empty gauge reads 0.1, not 0, and has to be tested
// with <= kMinShaQi.
constexpr float kMinShaQi = 0.1f;

// Sends health as a fraction of the maximum; a maximum of 0 gives 0 instead of a division by zero.
void RaiseHealth(const Player& p) {
    EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate,
                                         p.maxHP != 0 ? p.currentHP / p.maxHP : 0);
}

// Death leaves the fight scene for the main menu through the faded scene change.
void LeaveToMainMenu() {
    SceneMgr::Instance().TransitionToScene(engine::Engine::Get().Scenes().ActiveName(), "MainMenuScene");
}

}  // namespace

// ---- health ----

void Player::UpdateHP(float value, bool plus) {
    // std::clamp needs its upper bound to be no lower than its lower one, hence the inner max for
    // a negative maxHP. Healing 10 at 95 of 100 stops at 100.
    currentHP = std::clamp(currentHP + (plus ? value : -value), 0.0f, std::max(maxHP, 0.0f));
    RaiseHealth(*this);
}

void Player::RecoverHealth() {
    UpdateHP(engine::Time::DeltaTime() * healthRecoverSpeed, true);
}

// ---- ShaQi ----

void Player::UpdateShaQi(float value, bool plus) {
    WeaponSO* w = CurrentWeaponSO();
    if (!w) return;
    // The upper bound is raised to the floor for the same need of std::clamp. Taking 20 from a
    // gauge of 5 leaves 0.1.
    w->currentShaQi =
        std::clamp(w->currentShaQi + (plus ? value : -value), kMinShaQi, std::max(w->maxShaQi, kMinShaQi));
    RaiseShaQi();
}

// Raises no event, since PlayerShaQiUpdate carries the fill of the set in hand and not of this
// one.
void Player::RecoverLastWeaponShaQi(float value) {
    WeaponSO* w = LastWeaponSO();
    if (!w) return;
    w->currentShaQi = std::clamp(w->currentShaQi + value, kMinShaQi, std::max(w->maxShaQi, kMinShaQi));
}

// An exact match is enough: a gauge of 10 can pay 10, after which UpdateShaQi leaves it at the
// floor. Without a set nothing can be paid.
bool Player::CheckShaQiValue(int value) const {
    WeaponSO* w = CurrentWeaponSO();
    return w && w->currentShaQi - static_cast<float>(value) >= 0;
}

// Refilling waits for canRecoverShaQi, draining does not. The last set gains the same amount
// either way, so it fills even while the one in hand drains.
void Player::RecoverOrConsumeShaQi(bool plus) {
    float d = shaQiRecoverSpeed * engine::Time::DeltaTime();
    if (plus && canRecoverShaQi) UpdateShaQi(d, true);
    if (!plus) UpdateShaQi(d, false);
    RecoverLastWeaponShaQi(d);
    RaiseShaQi();
}

// Keeps refilling off until the set's timer reaches stopRecoverShaQiDuration; PayHeavyAttack sets
// that timer back to 0. After the wait, ParryState does not turn refilling on but leaves the flag
// as it was.
void Player::RecoverShaQiTimer() {
    WeaponSO* w = CurrentWeaponSO();
    if (!w) return;
    if (w->recoverShaQiTimer < w->stopRecoverShaQiDuration)
        canRecoverShaQi = false;
    else if (currentPlayerState != PlayerState::ParryState)
        canRecoverShaQi = true;
    w->recoverShaQiTimer += engine::Time::DeltaTime();
}

void Player::EnemyBreakShaQi() {
    // Waits for PlayerAttackState, which spends it on an inserted attack during the buffer
    // stretch; ResetComboInfo drops it if that does not happen.
    enemyBreak = true;
    TeachResetMission();
    TeachSign("c");
    PlayerSounds::PlayFX("BreakShaQi");
}

void Player::InitPlayerData() {
    currentHP = maxHP;
    // Only the set in hand is filled; the other sets keep their gauges.
    if (WeaponSO* w = CurrentWeaponSO()) w->InitShaQiValue();
    RaiseHealth(*this);
    RaiseShaQi();
}

void Player::InitPlayerShaQi() {
    if (WeaponSO* w = CurrentWeaponSO()) w->InitShaQiValue();
    RaiseShaQi();
}

// ---- hits ----

void Player::BeginInvulnerable(float seconds) {
    // The callback can run after the wait, when the player may be gone, so it holds a Ref and
    // tests it instead of using the bare pointer.
    engine::Ref<Player> self(this);
    StartRoutine(RoutineUtils::WaitAndSetBool(
        [self](bool v) {
            if (self) self->SetInvulnerable(v);
        },
        seconds, true, false));
}

void Player::ConsumeShaQi(AtkInfo atkInfo) {
    BeginInvulnerable(0.1f);
    UpdateShaQi(static_cast<float>(atkInfo.impulse), false);
    WeaponSO* w = CurrentWeaponSO();
    // UpdateShaQi has already clamped the gauge, so this holds when the hit emptied it: 8 less an
    // impulse of 10 stands at 0.1 and counts as a break.
    if (w && w->currentShaQi <= kMinShaQi) {
        HitLog::Instance().NoteBreak();
        ParryFailed();
    }
}

// Does not ask whether the player is invulnerable; the caller has to, as PlayerDebugKeys does. A
// deadly hit still runs through the gauge, the shake and the recoil, because Dead only starts a
// routine and returns.
void Player::TakeDamage(AtkInfo atkInfo) {
    BeginInvulnerable(0.2f);
    SwitchIfNot(PlayerState::HurtState);
    currentAtkInfo = atkInfo;
    UpdateHP(static_cast<float>(atkInfo.damage), false);
    // Health this low already counts as death, so a tiny remainder does not keep the player
    // standing.
    if (currentHP <= 0.1f) Dead();
    ConsumeShaQi(atkInfo);
    if (alphaController) alphaController->Interrupt();
    RaiseHealth(*this);
    RaiseShaQi();
    if (auto* cam = CameraController::Instance())
        cam->StartShake(atkInfo.cameraShakeMagnitude, atkInfo.cameraShakeDirection, 0, true);
    PlayerSounds::PlayFX("BladeHit");
    PlayerSounds::PlayFX("AddBladeHit");

    // Recoil: the push along the facing always points away from the attacker.
    float force;
    SO recoil;
    // Equal signs of hitedDir and faceDir give 1, opposite signs -1. With a repel of 60, the first
    // case plays the back recoil with -60 and the second the front recoil with +60.
    if (atkInfo.hitedDir * faceDir >= 1) {
        recoil = hurt_back_SOList.empty() ? nullptr : hurt_back_SOList[0];
        force = -static_cast<float>(atkInfo.repel);
    } else {
        recoil = hurt_front_SO;
        force = static_cast<float>(atkInfo.repel);
    }
    if (!recoil) {
        engine::Log::Error("Player on '" + GetNode().Name() +
                           "': the weapon set in hand has no recoil animation");
        return;
    }
    PlayAnimation(recoil, 0);
    if (!playerAnimation || !playerAnimation->currentAnimationSO) return;
    auto& shifts = playerAnimation->currentAnimationSO->shiftTriggerList;
    ShiftTrigger push(0.05f, force, 5);
    // The push is written into the record itself, so it has to follow PlayAnimation, which makes
    // the recoil current. Replacing the first entry keeps repeated hits from piling up pushes.
    if (shifts.empty())
        shifts.push_back(push);
    else
        shifts[0] = push;
}

// ---- medicine ----

engine::Routine Player::StartRecoverHealth() {
    co_await engine::Seconds(0.3);
    PlayerSounds::PlayFX("Recover");
    // With 90 of 100 health and a medicine worth 30, the goal is 100. The outer max keeps the goal
    // from lying below the present health, in which case the loop does not run.
    float goal = std::max(std::min(currentHP + healthRecoverValue(), maxHP), currentHP);
    while (currentHP < goal) {
        // The last frame's share is cut at the goal, so one medicine heals exactly its value.
        float step = engine::Time::DeltaTime() * healthRecoverSpeed;
        if (currentHP + step > goal)
            UpdateHP(goal - currentHP, true);
        else
            RecoverHealth();
        co_await engine::NextFrame{};
    }
}

// ---- death ----

void Player::Dead() {
    // In the tutorial the player fights on at zero health.
    if (TeachStageManager::Instance()) return;
    // Input goes off before the death is announced; the blur, the fade and the scene change are
    // left to DeadRoutine over the following frames.
    InputManager::Instance().DisableInputControl();
    if (playerAnimation) playerAnimation->StopAnimation();
    EventCenter::Instance().EventTrigger(Events::PlayerDeath);
    canSwitchState = false;
    EventCenter::Instance().EventTrigger(Events::PlayerLightDim, 0.0f);
    StartRoutine(DeadRoutine());
}

engine::Routine Player::DeadRoutine() {
    float elapsed = 0;
    while (elapsed < deadRoutineDuration) {
        elapsed += engine::Time::DeltaTime();
        float k = elapsed / deadRoutineDuration;
        // The cube holds the blur back at first: halfway through it is an eighth of
        // blurMultiplier.
        SetBlur(blurMultiplier * k * k * k);
        if (alphaController) alphaController->FadeOut(deadRoutineDuration);
        co_await engine::NextFrame{};
    }
    // Nothing after this may use a member. LeaveToMainMenu is a free function that works only
    // through the scene manager and the engine.
    engine::Object::Destroy(&GetNode());
    LeaveToMainMenu();
}

// ---- trace ----

namespace {
struct PlayerTraceSection {
    bool added = false;
};
}  // namespace

void Player::AddTraceSection() {
    // Kept with the engine and not in the player, so a player created later does not add the
    // section a second time.
    bool& added = engine::Engine::Get().State<PlayerTraceSection>().added;
    if (added) return;
    added = true;
    // Captures nothing and looks the player up on each call, so the section outlasts any one
    // player and yields null while there is none.
    engine::Trace::AddSection("player", []() -> engine::Trace::Json {
        engine::Engine* e = engine::Engine::Current();
        Player* p = e ? e->FindFirst<Player>() : nullptr;
        if (!p) return nullptr;
        engine::Trace::Json j;
        engine::Vec3 pos = p->GetNode().WorldPosition();
        engine::Vec3 v = p->rb ? p->rb->Velocity() : engine::Vec3{};
        j["state"] = PlayerStateName(p->currentPlayerState);
        j["x"] = pos.x;
        j["y"] = pos.y;
        j["vx"] = v.x;
        j["vy"] = v.y;
        j["faceDir"] = p->faceDir;
        j["scaleX"] = p->GetNode().LocalScale().x;
        j["inputX"] = p->inputDir.x;
        j["grounded"] = p->isGrounded;
        j["hp"] = p->currentHP;
        j["maxHp"] = p->maxHP;
        WeaponSO* w = p->CurrentWeaponSO();
        j["weapon"] =
            w ? engine::Trace::Json(engine::EnumName(w->weaponState)) : engine::Trace::Json(nullptr);
        engine::Trace::Json shaqi = engine::Trace::Json::object();
        // Lists the gauges of all three sets, not just the one in hand; a set that is missing is
        // left out.
        if (p->playerWeapon)
            for (auto* set : {p->playerWeapon->stand_SO.get(), p->playerWeapon->weapon_1_SO.get(),
                              p->playerWeapon->weapon_2_SO.get()})
                if (set) shaqi[engine::EnumName(set->weaponState)] = set->currentShaQi;
        j["shaqi"] = shaqi;
        j["invulnerable"] = p->IsInvulnerable();
        j["canSwitchState"] = p->canSwitchState;
        auto* anim = p->playerAnimation.Get();
        j["anim"] = anim && anim->currentAnimationSO
                        ? engine::Resources::Get().RecordPath(anim->currentAnimationSO.get())
                        : std::string();
        j["clip"] = anim ? anim->stateInfo.name : std::string();
        j["comboString"] = p->comboString;
        j["comboCount"] = p->comboCount;
        j["inputCount"] = p->inputCount;
        j["parryTimer"] = p->parryTimer;
        j["isParrying"] = p->isParrying;
        j["enemyBreak"] = p->enemyBreak;
        // Only attack records carry an attack type worth reading.
        const AnimationSO* so = anim ? anim->currentAnimationSO.get() : nullptr;
        j["attackType"] = so && so->animationType == AnimationType::Attack
                              ? engine::Trace::Json(engine::EnumName(so->atkType))
                              : engine::Trace::Json(nullptr);
        auto* light = p->GetNode().FindInChildren<PlayerLightSetting>(true);
        j["lightIntensity"] = light ? engine::Trace::Json(light->Intensity()) : engine::Trace::Json(nullptr);
        return j;
    });
}

}  // namespace game
