/*
 * Drives the player: each frame reads the move input, settles facing and the next state, then
 * hands control to the current state object; each physics step adds gravity and calls that state's
 * fixed update. Input handlers and events feed the same machinery, changing state through
 * SwitchPlayerState or SwitchPlayerStateMachine. The chosen speed and inputDir give targetSpeed,
 * which Run turns into body velocity. The weapon set in hand supplies the clips that are copied
 * into the player's own fields, so a change of set must be followed by
 * SetWeaponStateOverrideAnimationSO. Listeners added in OnStart are taken off by rebuilding equal
 * bindings in DisablePlayerInputControl and OnDisable.
 */
#include "game/Scripts/Player/Player.h"

#include "game/Scripts/Manager/UIManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/ui/UISystem.h"
#include "game/Scripts/Camera/CameraController.h"
#include "game/Scripts/Effect/BoneEffect.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Player/PlayerAttackState.h"
#include "game/Scripts/Player/PlayerDieState.h"
#include "game/Scripts/Player/PlayerDodgeState.h"
#include "game/Scripts/Player/PlayerFallState.h"
#include "game/Scripts/Player/PlayerHurtState.h"
#include "game/Scripts/Player/PlayerIdleState.h"
#include "game/Scripts/Player/PlayerMedicineState.h"
#include "game/Scripts/Player/PlayerMoveState.h"
#include "game/Scripts/Player/PlayerParryState.h"
#include "game/Scripts/Player/PlayerRunState.h"
#include "game/Scripts/Player/PlayerSounds.h"
#include "game/Scripts/Player/PlayerWeapon.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

void RegisterPlayer(engine::TypeRegistry& types) {
    engine::RegisterComponent<Player>(types, "Player", [](auto& r) {
        Character::RegisterFields(r);
        r.Field("rotateAccel", &Player::rotateAccel);
        r.Field("turnSpeedThreshold", &Player::turnSpeedThreshold);
        r.Field("enterRunDuration", &Player::enterRunDuration);
        r.Field("jumpForce", &Player::jumpForce);
        r.Field("canHeal", &Player::canHeal);
        r.Field("healthRecoverSpeed", &Player::healthRecoverSpeed);
        r.Field("deadRoutineDuration", &Player::deadRoutineDuration);
        r.Field("parrySuccessConsumption", &Player::parrySuccessConsumption);
        r.Field("perfectParryDuration", &Player::perfectParryDuration);
        r.Field("shadowTransitionDuration", &Player::shadowTransitionDuration);
        r.Field("shadowTransitionDistance", &Player::shadowTransitionDistance);
        // A material name; the player's sprites name the same material so that they blur together.
        r.Custom("blurMaterial",
                 [](Player& p, const engine::Json& j, engine::LoadContext&, std::string& err) {
                     // A missing or empty name is refused with an error text, since an empty name
                     // could not tie the player to its sprites' material.
                     if (!j.is_string() || j.get<std::string>().empty()) {
                         err = "expected a material name";
                         return false;
                     }
                     std::string name = j.get<std::string>();
                     p.blurMaterial = engine::Materials::Find(name);
                     // The material is created under this name only if it is not registered yet,
                     // so a blur set here reaches the sprites that use the same entry.
                     if (!p.blurMaterial) p.blurMaterial = engine::Materials::Register(name, "Sprites/Lit");
                     return true;
                 });
        r.Field("blurMultiplier", &Player::blurMultiplier);
    });
}

// A value without an entry in the name table comes back as its number, so the log or error that
// uses it still shows which value was asked for.
std::string PlayerStateName(PlayerState state) {
    for (auto& [name, value] : engine::EnumNames<PlayerState>::Table())
        if (value == state) return name;
    return std::to_string(static_cast<int32_t>(state));
}

namespace {

using Handler = InputManager::Handler;

// Binds an object and a method into a handler. The Remove calls pass a newly built handler instead
// of a stored one, so removal relies on two bindings of the same player and method comparing
// equal; a lambda here would break that.
template <class M>
Handler H(Player* p, M method) {
    return Handler::Bind(p, method);
}
// The cast picks the overload that takes an InputContext. Names such as Dodge and Jump also exist
// without parameters, and an uncast method pointer would be ambiguous. The wrappers below do the
// same for their own actions, and each serves both adding and removing.
Handler LightAttackHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::LightAttack));
}
Handler HeavyAttackHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::HeavyAttack));
}
Handler ParryStartHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::ParryStart));
}
Handler ParryCancelHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::ParryCancel));
}
Handler SwitchMeleeWeaponHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::SwitchMeleeWeapon));
}
Handler DodgeHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::Dodge));
}
Handler JumpHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::Jump));
}
Handler MedicineHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::Medicine));
}
Handler PauseHandler(Player* p) {
    return H(p, static_cast<void (Player::*)(const InputContext&)>(&Player::Pause));
}

engine::Callback<void()> Bound(Player* p, void (Player::*m)()) {
    return engine::Callback<void()>::Bind(p, m);
}

// The event carries the attack's data, so the cast selects the ParrySuccess overload that takes an
// AtkInfo.
engine::Callback<void(AtkInfo)> ParryHeard(Player* p) {
    return engine::Callback<void(AtkInfo)>::Bind(
        p, static_cast<void (Player::*)(AtkInfo)>(&Player::ParrySuccess));
}

// Builds a new state object for each switch, so nothing kept in a state's members lasts from one
// visit to the next. A value without a class gives null, which the switching code treats as a
// failed switch. A new PlayerState value needs a case here before it can be entered.
std::unique_ptr<IState> MakeState(PlayerState state) {
    switch (state) {
        case PlayerState::IdleState:
            return std::make_unique<PlayerIdleState>();
        case PlayerState::MoveState:
            return std::make_unique<PlayerMoveState>();
        case PlayerState::RunState:
            return std::make_unique<PlayerRunState>();
        case PlayerState::AttackState:
            return std::make_unique<PlayerAttackState>();
        case PlayerState::ParryState:
            return std::make_unique<PlayerParryState>();
        case PlayerState::DodgeState:
            return std::make_unique<PlayerDodgeState>();
        case PlayerState::FallState:
            return std::make_unique<PlayerFallState>();
        case PlayerState::HurtState:
            return std::make_unique<PlayerHurtState>();
        case PlayerState::MedicineState:
            return std::make_unique<PlayerMedicineState>();
        case PlayerState::DieState:
            return std::make_unique<PlayerDieState>();
        default:
            return nullptr;
    }
}

}  // namespace

// ---- life cycle ----

void Player::OnCreate() {
    Character::OnCreate();
    // The input control is initialised here because OnStart enables it and adds listeners to it.
    InputManager::Instance().InitInputControl();
    playerAnimation = Find<PlayerAnimation>();
    playerWeapon = Find<PlayerWeapon>();
    boneEffect = Find<BoneEffect>();
}

// Equips the stand set, opens the HUD, enters the idle state and then subscribes to input and
// events. The clips are copied from the set before the idle state is entered, and the listeners
// come last, so a key press cannot reach a handler before the first state exists.
void Player::OnStart() {
    InputManager& input = InputManager::Instance();
    input.EnableInputControl();
    if (!playerWeapon || !playerWeapon->stand_SO) {
        engine::Log::Error("Player on '" + GetNode().Name() + "': needs a PlayerWeapon with a stand set");
    } else {
        playerWeapon->SwitchWeaponSO(playerWeapon->stand_SO);
        // The animation player already starts in this clip; recorded without a request.
        if (playerAnimation) playerAnimation->currentAnimationSO = playerWeapon->currentWeaponSO->idle_SO;
        // Gives EquipWeapon a set to draw the first time. It must precede the next call, which
        // borrows missing guard and counter clips from lastWeaponSO.
        playerWeapon->lastWeaponSO = playerWeapon->weapon_1_SO;
        SetWeaponStateOverrideAnimationSO();
    }
    // The gauges fill once the HUD is up, so its bars receive their starting values.
    UIManager::Instance().ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle,
                                               engine::Callback<void()>::Bind(this, &Player::InitPlayerData));
    // A fight started without the scene loader (a first scene given on the command line) still
    // gets its touch controls and the arena's level plate (which would otherwise miss every level
    // the spawner raises). After a scene change the loader shows both when its fade clears: touch
    // buttons behind the opaque fade would walk the player while the screen is black. A demo
    // behind the menu takes no input and gets no touch controls.
    UIManager& ui = UIManager::Instance();
    auto fade = ui.panelDict.find("FadePanel");
    // A key with a null panel does not count as a scene change; the entry must exist and hold a
    // panel.
    const bool sceneChanging = fade != ui.panelDict.end() && fade->second;
    auto* widgets = engine::UISystem::Find();
    if (!sceneChanging && GameManager::Exists() && GameManager::Instance().isMobile &&
        !(widgets && widgets->InputSuspended()))
        ui.ShowPanel<BasePanel>("OperatePanel", UILayer::Middle);
    if (!sceneChanging && engine::Engine::Get().Scenes().ActiveName() == "EndlessModeScene")
        ui.ShowPanel<BasePanel>("EndlessPanel", UILayer::Middle);
    // Enters the state object directly, because SwitchPlayerState returns early when
    // currentPlayerState already equals the requested value and would then leave the player
    // without a state object.
    SwitchPlayerStateMachine(PlayerState::IdleState);
    speed = moveSpeed;
    if (auto* cam = CameraController::Instance()) cam->AddLookTarget(&GetNode());

    // Each action added here has its counterpart in DisablePlayerInputControl. Parry is the one
    // with two listeners, one for the press and one for the release.
    input.AddPlayerInputListener("LightAttack", LightAttackHandler(this));
    input.AddPlayerInputListener("HeavyAttack", HeavyAttackHandler(this));
    input.AddPlayerInputListener("Parry", ParryStartHandler(this));
    input.AddPlayerInputListenerCancel("Parry", ParryCancelHandler(this));
    input.AddPlayerInputListener("Dodge", DodgeHandler(this));
    input.AddPlayerInputListener("Jump", JumpHandler(this));
    input.AddPlayerInputListener("SwitchMeleeWeapon", SwitchMeleeWeaponHandler(this));
    input.AddPlayerInputListener("Medicine", MedicineHandler(this));
    input.AddPlayerInputListener("Pause", PauseHandler(this));
    input.AddDisablePlayerInputControlEventListener(Bound(this, &Player::DisablePlayerInputControl));

    EventCenter& events = EventCenter::Instance();
    events.AddEventListener(Events::EnemyShaQiBreak, Bound(this, &Player::EnemyBreakShaQi));
    events.AddEventListener(Events::ParrySuccess, ParryHeard(this));
    events.AddEventListener(Events::PerfectDodge, Bound(this, &Player::Perfect));
    events.AddEventListener(Events::TeachFinished, Bound(this, &Player::TeachFinished));
    events.AddEventListener(Events::PlayerDataReset, Bound(this, &Player::InitPlayerShaQi));
}

void Player::OnDisable() {
    if (auto* cam = CameraController::Instance()) cam->RemoveLookTarget(&GetNode());
    // At quit the services may be gone already; removing from them must not make new ones.
    if (EventCenter::Exists()) {
        EventCenter& events = EventCenter::Instance();
        events.RemoveEventListener(Events::EnemyShaQiBreak, Bound(this, &Player::EnemyBreakShaQi));
        events.RemoveEventListener(Events::ParrySuccess, ParryHeard(this));
        events.RemoveEventListener(Events::PerfectDodge, Bound(this, &Player::Perfect));
        events.RemoveEventListener(Events::TeachFinished, Bound(this, &Player::TeachFinished));
        events.RemoveEventListener(Events::PlayerDataReset, Bound(this, &Player::InitPlayerShaQi));
    }
    DisablePlayerInputControl();
    // Lets the running state undo what it started, because no further switch will call its exit
    // for a player that is being taken away.
    if (currentStateMachine) currentStateMachine->OnExit();
    // The counter's slide ends with the routines of a player taken away mid-slide; so does its step.
    if (GameManager::Exists() && GameManager::Instance().isShadowing) {
        GameManager::Instance().isShadowing = false;
        GameManager::Instance().UpdatePhysics2DCheckBox();
    }
}

// Runs as the listener of the input manager's disable event and again from OnDisable, so the
// handlers may already have been removed when it is called. The Exists test keeps it from creating
// a new manager while the program shuts down.
void Player::DisablePlayerInputControl() {
    if (!InputManager::Exists()) return;
    InputManager& input = InputManager::Instance();
    input.RemovePlayerInputListener("LightAttack", LightAttackHandler(this));
    input.RemovePlayerInputListener("HeavyAttack", HeavyAttackHandler(this));
    input.RemovePlayerInputListener("Parry", ParryStartHandler(this));
    input.RemovePlayerInputListenerCancel("Parry", ParryCancelHandler(this));
    input.RemovePlayerInputListener("Dodge", DodgeHandler(this));
    input.RemovePlayerInputListener("Jump", JumpHandler(this));
    input.RemovePlayerInputListener("SwitchMeleeWeapon", SwitchMeleeWeaponHandler(this));
    input.RemovePlayerInputListener("Medicine", MedicineHandler(this));
    input.RemovePlayerInputListener("Pause", PauseHandler(this));
}

void Player::OnFrame() {
    // Emptied before any state code of this frame runs, not in the middle of a switch, since a
    // switch can be requested from inside a state's own method.
    retiredStates_.clear();
    // A dead player takes no input, does not turn and recovers no ShaQi, and its state gets no
    // OnUpdate. OnPhysicsStep has no such test, so gravity and the state's OnFixedUpdate go on.
    if (currentPlayerState == PlayerState::DieState) return;
    Character::OnFrame();
    // The order matters from here: FlipTo and CheckPlayerState both use the inputDir read now, and
    // CheckPlayerState may swap the state, in which case OnUpdate already runs on the new one.
    InputManager::Instance().ReadMoveInput(inputDir);
    if (!SettingManager::openBlurEffect) SetBlur(0);
    FlipTo();
    CheckPlayerState();
    if (currentStateMachine) currentStateMachine->OnUpdate();
    UpdateParryTimer();
    RecoverOrConsumeShaQi(true);
    RecoverShaQiTimer();
    // Comes last, so a target chosen here is first used for facing in the next frame.
    CleanTargetList();
}

void Player::OnPhysicsStep() {
    retiredStates_.clear();
    // Applied in acceleration mode, so the fall does not depend on the body's mass;
    // jumpGravityScale alone sets how heavy it feels.
    if (rb) rb->AddForce(engine::Physics::Gravity() * jumpGravityScale, engine::ForceMode::Acceleration);
    if (currentStateMachine) currentStateMachine->OnFixedUpdate();
}

// ---- states ----

void Player::SwitchPlayerState(PlayerState newState) {
    // Asking for the current state does nothing: the state is neither left nor restarted.
    if (newState == currentPlayerState) return;
    PlayerState old = currentPlayerState;
    // Written before the swap so that code running during it reads the new state. If no state
    // object can be made, the old value is put back and still matches the object that is running.
    currentPlayerState = newState;
    if (!SwitchPlayerStateMachine(newState)) currentPlayerState = old;
}

// Swaps only the state object and leaves currentPlayerState alone; a caller other than OnStart
// sets that field first and restores it on false.
bool Player::SwitchPlayerStateMachine(PlayerState newState) {
    return SwapStateMachine(MakeState(newState), PlayerStateName(newState));
}

void Player::SwitchIfNot(PlayerState state) {
    if (currentPlayerState != state) SwitchPlayerState(state);
}

void Player::PlayAnimation(const SO& so, float crossFade) {
    if (playerAnimation) playerAnimation->ChangeAnimation(so, crossFade, 0);
}

void Player::CheckPlayerState() {
    // targetSpeed is refreshed even while canSwitchState is false, so Run keeps following the
    // input during a locked state. Only the choice of state below is held back.
    float ts = speed * inputDir.x;
    targetSpeed = ts;
    if (!canSwitchState) return;
    // Being in the air outranks the speed tests. This is also how a jump reaches FallState, as
    // Jump itself switches nothing.
    if (!isGrounded) {
        SwitchIfNot(PlayerState::FallState);
        return;
    }
    // Compares the wanted speed with moveSpeed, whatever the direction. With a moveSpeed of 30,
    // full input gives 30, a difference of 0, and enters MoveState; no input gives a difference of
    // 30 and matches nothing, so the state stays. Going back to idle is not decided here. A speed
    // inside both bands counts as moving, since this test comes first.
    if (std::fabs(std::fabs(ts) - moveSpeed) < 5) {
        SwitchIfNot(PlayerState::MoveState);
    } else if (currentPlayerState != PlayerState::RunState && std::fabs(std::fabs(ts) - runSpeed) < 10) {
        SwitchPlayerState(PlayerState::RunState);
    }
}

// ---- facing ----

void Player::FlipTo() {
    // Zero input keeps the last facing, so the player does not turn when the stick is let go.
    auto byInput = [this] {
        if (inputDir.x > 0)
            faceDir = 1;
        else if (inputDir.x < 0)
            faceDir = -1;
    };
    // With a target the player faces it and can walk backwards, except while running or falling,
    // where the input decides. Standing exactly at the target's x keeps the facing.
    if (HasTarget()) {
        if (currentPlayerState == PlayerState::RunState || currentPlayerState == PlayerState::FallState) {
            byInput();
        } else {
            float dx = target->WorldPosition().x - GetNode().WorldPosition().x;
            if (dx > 0)
                faceDir = 1;
            else if (dx < 0)
                faceDir = -1;
        }
    } else {
        byInput();
    }
    // With a target the follow offset is 0 rather than a lead in the facing direction.
    if (auto* cam = CameraController::Instance()) cam->UpdateFollowOffset(HasTarget() ? 0 : faceDir);

    targetScale = faceDir == 1 ? 1.0f : -1.0f;
    engine::Vec3 scale = GetNode().LocalScale();
    // The turn is drawn by moving the x scale through 0 to the other sign. At a rotateAccel of 10,
    // going from 1 to -1 covers 2 units and takes 0.2 seconds.
    scaleX = engine::MoveTowards(scale.x, targetScale, rotateAccel * engine::Time::DeltaTime());
    // A hurt player shows the full facing at once instead of a half-finished turn.
    scale.x = currentPlayerState == PlayerState::HurtState ? static_cast<float>(faceDir) : scaleX;
    GetNode().SetLocalScale(scale);
    // The blur grows as the sprite gets narrower: at a scale of 0.25 it is 0.75 times
    // blurMultiplier, and it peaks where the scale crosses 0.
    if (std::fabs(scaleX - targetScale) > 0.01f && blurMultiplier > 0)
        SetBlur((1 - std::fabs(scaleX)) * blurMultiplier);
    // True while the speed still runs against the wanted direction, is large enough, and the
    // sprite has not finished turning. With a threshold of 0.5, a current speed of 40 and a target
    // speed of -60, the product is negative and 40 reaches the required 30, so it holds until the
    // scale arrives at -1.
    isTurning = currentSpeed * targetSpeed < 0 &&
                std::fabs(currentSpeed) >= std::fabs(targetSpeed) * turnSpeedThreshold &&
                scale.x != targetScale;
}

// Turns in one step, towards the target or, without one, by the sign of the last attack's
// hitedDir. If neither gives a direction the facing stays. The scale is set to full width, so
// FlipTo continues from there.
void Player::HurtFlip() {
    if (HasTarget()) {
        float dx = target->WorldPosition().x - GetNode().WorldPosition().x;
        if (dx > 0)
            faceDir = 1;
        else if (dx < 0)
            faceDir = -1;
    } else if (currentAtkInfo.hitedDir != 0) {
        faceDir = currentAtkInfo.hitedDir > 0 ? 1 : -1;
    }
    engine::Vec3 scale = GetNode().LocalScale();
    scale.x = static_cast<float>(faceDir);
    GetNode().SetLocalScale(scale);
}

void Player::SetBlur(float blurAmount) {
    // Switched off, a blur already showing goes too.
    if (blurMaterial)
        blurMaterial->SetFloat("_BlurAmount", SettingManager::openBlurEffect ? blurAmount : 0.0f);
}

// ---- movement ----

void Player::Run() {
    float rate;
    if (isGrounded) {
        // The larger magnitude decides, not the direction. Slowing from 60 to 30 uses
        // decceleration, while reversing from 30 to -60 uses acceleration because 60 exceeds 30.
        rate = std::fabs(targetSpeed) > std::fabs(currentSpeed) ? acceleration : decceleration;
    } else {
        // In the air one rate serves for both speeding up and slowing down, and the timer for
        // entering a run starts over.
        rate = acceleration * airSpeedMultiplier;
        enterRunTimer = 0;
    }
    accelRate = rate;
    // The step uses the fixed delta time, so this belongs in a state's OnFixedUpdate; called per
    // frame, the acceleration would depend on the frame rate.
    currentSpeed = engine::MoveTowards(currentSpeed, targetSpeed, rate * engine::Time::FixedDeltaTime());
    // The vertical speed is kept, so gravity and the jump impulse are not overwritten.
    // currentSpeed is the player's own value and is not read back from the body.
    if (rb) rb->SetVelocity({currentSpeed, rb->Velocity().y, 0});
}

// speed is what lasts: CheckPlayerState recomputes targetSpeed from it every frame. During a parry
// the request is ignored, so guard movement keeps its speed.
void Player::StartRun() {
    if (currentPlayerState == PlayerState::ParryState) return;
    targetSpeed = runSpeed;
    speed = runSpeed;
}

void Player::CancelRun() {
    if (currentPlayerState == PlayerState::ParryState) return;
    speed = moveSpeed;
}

void Player::GetFootStepAudioSource(engine::AudioSource* source) {
    footStepAudioSource = source;
}

void Player::StartFootSteps() {
    engine::Ref<Player> self(this);
    // Each start and each stop raises the number, so only the latest start can match. If request 1
    // is followed by a stop, the counter is 2 when the loop arrives, and the loop is stopped
    // instead of kept. The captured self covers a player destroyed in the meantime.
    const int request = ++footStepRequest;
    PlayerSounds::PlayFX("FootStep", true, [self, request](engine::AudioSource* source) {
        // The loop arrives a frame or more after the request. A state that has ended by then (a
        // one-frame tap, Land -> Run -> Move) has already asked to stop it: stop it now.
        if (self && self->footStepRequest == request)
            self->GetFootStepAudioSource(source);
        else
            PlayerSounds::StopFX(source);
    });
}

void Player::StopFootSteps() {
    ++footStepRequest;  // a loop still on its way stops when it arrives
    PlayerSounds::StopFX(footStepAudioSource.Get());
}

// ---- input handlers ----

void Player::Dodge() {
    // Unlike Jump and Medicine, this does not ask canSwitchState, so a dodge can cut into a state
    // that blocks ordinary switches.
    if (!isGrounded || currentPlayerState == PlayerState::DodgeState ||
        currentPlayerState == PlayerState::HurtState)
        return;
    PlayerState old = currentPlayerState;
    currentPlayerState = PlayerState::DodgeState;
    if (!SwitchPlayerStateMachine(PlayerState::DodgeState)) {
        currentPlayerState = old;
        return;
    }
    // Facing a target, any input not clearly towards it dodges backwards. With faceDir 1, input 1
    // differs by 0 and gives the front dodge; input 0 differs by 1 and input -1 by 2, and both
    // give the back dodge. Without a target it is the front dodge.
    bool back = HasTarget() && std::fabs(inputDir.x - static_cast<float>(faceDir)) > 0.5f;
    // Requested after the state has been entered, so this choice of clip is the last one asked
    // for.
    PlayAnimation(back ? back_dodge_SO : front_dodge_SO, 0);
}

void Player::Jump() {
    if (!canSwitchState || !isGrounded || !rb) return;
    // Drag is cleared first because it would eat into the rise that the impulse gives.
    rb->drag = 0;
    rb->AddForce({0, jumpForce, 0}, engine::ForceMode::Impulse);
}

void Player::Medicine() {
    if (!canSwitchState || !isGrounded || !canHeal || currentPlayerState == PlayerState::MoveState ||
        currentPlayerState == PlayerState::RunState)
        return;
    engine::Log::Info("恢复生命");
    // Blocks a second use until the flag is set again; SetHealFlag travels with the UseMedicine
    // event below as a callback for whoever handles it.
    canHeal = false;
    StartRoutine(StartRecoverHealth());
    PlayAnimation(medicine_SO, 0);
    SwitchIfNot(PlayerState::MedicineState);
    EventCenter::Instance().EventTrigger(Events::UseMedicine, Bound(this, &Player::SetHealFlag));
    TeachSign("9");
}

void Player::Pause() {
    GameManager::Instance().PauseGame();
}

// ---- targets ----

void Player::TargetDetected(engine::Node* targetTransform) {
    if (!targetTransform || targetTransform == &GetNode()) return;
    // target is not set here; CleanTargetList picks it at the end of the frame, which also leaves
    // an already chosen target in place when another enemy appears.
    targetList.push_back(targetTransform);
    if (auto* cam = CameraController::Instance()) cam->AddLookTarget(targetTransform);
}

void Player::TargetLost(engine::Node* targetTransform) {
    engine::Log::Warning(targetTransform ? targetTransform->Name() : std::string());
    if (!targetTransform || targetTransform == &GetNode()) return;
    auto it =
        std::find_if(targetList.begin(), targetList.end(),
                     [targetTransform](const engine::Ref<engine::Node>& n) { return n == targetTransform; });
    if (it != targetList.end()) targetList.erase(it);
    if (auto* cam = CameraController::Instance()) cam->RemoveLookTarget(targetTransform);
    // While other targets remain, target may still be the lost one until CleanTargetList replaces
    // it with the front of the list.
    if (targetList.empty()) target = nullptr;
}

void Player::CleanTargetList() {
    // Drops references whose node no longer exists, for enemies destroyed without a TargetLost
    // call. The front entry then becomes the target, which is the one detected earliest, not the
    // nearest.
    std::erase_if(targetList, [](const engine::Ref<engine::Node>& n) { return !n; });
    if (!targetList.empty()) target = targetList.front();
}

// ---- weapon sets ----

WeaponSO* Player::CurrentWeaponSO() const {
    return playerWeapon ? playerWeapon->currentWeaponSO.get() : nullptr;
}
// Reads 0 and 0 without a weapon set, so a caller must check the maximum before dividing by it.
std::pair<float, float> Player::ShaQiGauge() const {
    WeaponSO* w = CurrentWeaponSO();
    return w ? std::pair<float, float>{w->currentShaQi, w->maxShaQi} : std::pair<float, float>{0, 0};
}

WeaponSO* Player::LastWeaponSO() const {
    return playerWeapon ? playerWeapon->lastWeaponSO.get() : nullptr;
}

bool Player::WeaponInHand() const {
    WeaponSO* w = CurrentWeaponSO();
    return w && w->weaponState != WeaponState::Stand;
}

// Acts only from the stand set, so calling it with a weapon drawn changes nothing.
void Player::EquipWeapon() {
    WeaponSO* w = CurrentWeaponSO();
    if (!w || w->weaponState != WeaponState::Stand) return;
    playerWeapon->SwitchWeaponSO(playerWeapon->lastWeaponSO);
    SetWeaponStateOverrideAnimationSO();
}

void Player::UnequipWeapon() {
    if (!WeaponInHand()) return;
    playerWeapon->SwitchWeaponSO(playerWeapon->stand_SO);
    SetWeaponStateOverrideAnimationSO();
}

void Player::SwitchWeapon() {
    if (!playerWeapon || !playerWeapon->currentWeaponSO) return;
    PlayerWeapon& pw = *playerWeapon;
    if (pw.currentWeaponSO == pw.lastWeaponSO) return;
    // Stand is not a weapon to switch to, so a stand set recorded as the last one is replaced by
    // the counterpart of the set in hand: Weapon1 leads to weapon_2_SO, anything else to
    // weapon_1_SO.
    if (pw.lastWeaponSO && pw.lastWeaponSO->weaponState == WeaponState::Stand)
        pw.lastWeaponSO =
            pw.currentWeaponSO->weaponState == WeaponState::Weapon1 ? pw.weapon_2_SO : pw.weapon_1_SO;
    pw.SwitchWeaponSO(pw.lastWeaponSO);
    SetWeaponStateOverrideAnimationSO();
    // Sent after the switch, because each set has its own ShaQi and the listeners need the new
    // set's share.
    EventCenter::Instance().EventTrigger(Events::PlayerShaQiUpdate, pw.currentWeaponSO->shaQiPercentage());
    PlayerSounds::PlayFX("SwitchWeapon");
}

// Copies the clips of the set in hand into the player's fields. It does not follow later changes
// by itself, so it must run after every switch, once both currentWeaponSO and lastWeaponSO are
// final.
void Player::SetWeaponStateOverrideAnimationSO() {
    WeaponSO* w = CurrentWeaponSO();
    if (!w) return;
    WeaponSO* last = LastWeaponSO();
    idle_SO = w->idle_SO;
    move_front_SO = w->move_front_SO;
    move_back_SO = w->move_back_SO;
    run_SO = w->run_SO;
    run_end_SO = w->run_end_SO;
    run_turn_SO = w->run_turn_SO;
    front_dodge_SO = w->front_dodge_SO;
    back_dodge_SO = w->back_dodge_SO;
    jump_SO = w->jump_SO;
    fall_SO = w->fall_SO;
    land_SO = w->land_SO;
    hurt_back_SOList = w->hurt_back_SOList;
    hurt_back_heavy_SO = w->hurt_back_heavy_SO;
    hurt_front_SO = w->hurt_front_SO;
    equip_SO = w->equip_SO;
    unequip_SO = w->unequip_SO;
    medicine_SO = w->medicine_SO;
    insertatk_SOList = w->insertatk_SOList;
    // A set without guard or counter moves borrows them from the set held before.
    auto borrow = [last](const SO& own, SO WeaponSO::*field) { return own || !last ? own : last->*field; };
    // A list is borrowed whole or not at all; a set with a single entry of its own keeps just that
    // one. Borrowing goes back one set only, so if the last set lacks the clips too, the field
    // stays empty.
    auto borrowList = [last](const std::vector<SO>& own, std::vector<SO> WeaponSO::*field) {
        return !own.empty() || !last ? own : last->*field;
    };
    parry_duration_SO = borrow(w->parry_duration_SO, &WeaponSO::parry_duration_SO);
    parry_success_SOList = borrowList(w->parry_success_SOList, &WeaponSO::parry_success_SOList);
    parry_frontmove_SO = borrow(w->parry_frontmove_SO, &WeaponSO::parry_frontmove_SO);
    parry_backmove_SO = borrow(w->parry_backmove_SO, &WeaponSO::parry_backmove_SO);
    specialatk_SOList = borrowList(w->specialatk_SOList, &WeaponSO::specialatk_SOList);
}

// ---- tutorial ----

void Player::TeachFinished() {
    // The weapon is put away first, so an idle state entered next finds the stand set's clips.
    UnequipWeapon();
    SwitchIfNot(PlayerState::IdleState);
}

}  // namespace game
