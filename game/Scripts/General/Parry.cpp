/*
 * Turns overlaps of two guard volumes into attack records and delivers them through HitLog. Parry
 * switches its box on and off by index-filtered events, and an entering PreAttack volume becomes a
 * record passed to the fighter's ParrySuccess. ParryReturn opens its box on PerfectParry, closes
 * it again from a routine, and sends what it touches a ShaQi cost worked out from the weapon and
 * the owner's current animation. Both find their owner by searching upwards from the parent node,
 * so they must sit below the fighter.
 */
#include "game/Scripts/General/Parry.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/General/Attack.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "game/Scripts/Utility/ComponentFinder.h"
#include "game/Scripts/Utility/DamageCalculator.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace game {

void RegisterParry(engine::TypeRegistry& types) {
    engine::RegisterComponent<Parry>(
        types, "Parry", [](auto& r) { r.Field("currentCharacterType", &Parry::currentCharacterType); });
    engine::RegisterComponent<ParryReturn>(types, "ParryReturn", [](auto& r) {
        r.Field("parryReturnOffTime", &ParryReturn::parryReturnOffTime);
        r.Field("weaponSO", &ParryReturn::weaponSO);
    });
}

namespace {
using IndexAction = engine::Callback<void(CharacterIndex)>;
constexpr float kParryShake = 0.05f;
}  // namespace

// ---- Parry ----

void Parry::OnCreate() {
    const engine::Node* above = GetNode().Parent();
    // With no Character above, the index keeps its default, A, and the guard answers to events for
    // A.
    if (Character* owner = ComponentFinder::FindInParent<Character>(above))
        currentCharacterIndex = owner->currentCharacterIndex;
    iParry = ComponentFinder::FindInParent<IParry>(above);
    boxCollider = Find<engine::BoxShape>();
}

void Parry::OnEnable() {
    EventCenter& events = EventCenter::Instance();
    events.AddEventListener(Events::ParryStart, IndexAction::Bind(this, &Parry::StartParry));
    events.AddEventListener(Events::ParryStop, IndexAction::Bind(this, &Parry::StopParry));
    // Rebuilt on each enable. The numbers are what the record's parryDir carries to the receiver,
    // so LeftAtk arrives as 2 and TopAtk as 5.
    parryDirDict.clear();
    parryDirDict[ParryDir::EndAtk] = 1;
    parryDirDict[ParryDir::LeftAtk] = 2;
    parryDirDict[ParryDir::RightAtk] = 3;
    parryDirDict[ParryDir::BottomAtk] = 4;
    parryDirDict[ParryDir::TopAtk] = 5;
}

void Parry::OnDisable() {
    if (!EventCenter::Exists()) return;
    EventCenter& events = EventCenter::Instance();
    events.RemoveEventListener(Events::ParryStart, IndexAction::Bind(this, &Parry::StartParry));
    events.RemoveEventListener(Events::ParryStop, IndexAction::Bind(this, &Parry::StopParry));
}

void Parry::StartParry(CharacterIndex characterIndex) {
    // The event reaches the guards of all listening fighters, so the index picks out the one it is
    // meant for.
    if (characterIndex == currentCharacterIndex && boxCollider) boxCollider->SetEnabled(true);
}

void Parry::StopParry(CharacterIndex characterIndex) {
    if (characterIndex == currentCharacterIndex && boxCollider) boxCollider->SetEnabled(false);
}

void Parry::OnOverlapBegin(engine::Shape& other) {
    engine::Node& node = other.GetNode();
    if (!node.CompareTag("PreAttack") || node.Tag() == GetNode().Tag()) return;
    PreAttack* pre = node.Find<PreAttack>();
    // A contact needs both sides: an attacker with an animation to read and a fighter to receive
    // the record. Otherwise it is dropped without a log entry.
    if (!pre || !pre->iAnimation || !iParry) return;
    AnimationManagement& attacker = *pre->iAnimation;
    AtkInfo record;
    // An attacker with no current animation counts as Light and so costs 10; a Heavy one costs 15.
    record.attackType =
        attacker.currentAnimationSO ? attacker.currentAnimationSO->atkType : AttackType::Light;
    // A fixed cost, not the damage formula.
    record.impulse = record.attackType == AttackType::Heavy ? 15 : 10;
    record.parryDir = parryDirDict[pre->parryDir];
    record.cameraShakeMagnitude = kParryShake;
    // The shake is purely horizontal, along the way the attacker faces.
    record.cameraShakeDirection = {FacingOf(attacker), 0};
    IParry* receiver = iParry;
    std::string self = GetNode().Parent() ? GetNode().Parent()->Name() : GetNode().Name();
    // IParry is not itself a component, hence the cast across to one. When it succeeds, the log
    // names the node that holds the fighter, which may be higher up than the direct parent used as
    // the fallback.
    if (auto* c = dynamic_cast<engine::Component*>(iParry)) self = c->GetNode().Name();
    engine::Vec3 at = boxCollider ? HitLog::ContactPoint(*boxCollider, other) : other.GetBounds().center;
    // Landed runs the lambda before it returns, with the contact still open, so a NoteParried or
    // NoteBreak call made inside ParrySuccess marks this very contact.
    HitLog::Instance().Landed(attacker.GetNode().Name(), self, record, at,
                              [receiver, record] { receiver->ParrySuccess(record); });
}

// ---- ParryReturn ----

void ParryReturn::OnCreate() {
    boxCollider = Find<engine::BoxShape>();
    iAnimation = ComponentFinder::FindInParent<AnimationManagement>(GetNode().Parent());
}

void ParryReturn::OnEnable() {
    EventCenter::Instance().AddEventListener(
        Events::PerfectParry, engine::Callback<void()>::Bind(this, &ParryReturn::OnParryReturn));
}

void ParryReturn::OnDisable() {
    if (EventCenter::Exists())
        EventCenter::Instance().RemoveEventListener(
            Events::PerfectParry, engine::Callback<void()>::Bind(this, &ParryReturn::OnParryReturn));
}

// PerfectParry carries no index, so each enabled ParryReturn that has a box opens on it.
void ParryReturn::OnParryReturn() {
    if (!boxCollider) return;
    boxCollider->SetEnabled(true);
    StartRoutine(CloseAfter(parryReturnOffTime));
}

engine::Routine ParryReturn::CloseAfter(float seconds) {
    co_await engine::Seconds(seconds);
    // Checked again because the box may have been destroyed during the wait.
    if (boxCollider) boxCollider->SetEnabled(false);
}

void ParryReturn::OnOverlapBegin(engine::Shape& other) {
    engine::Node& receiver = other.GetNode();
    // Unlike a hit volume, the return does not spare its own side's tag.
    if (!receiver.CompareTag("Enemy") && !receiver.CompareTag("Player")) return;
    targetDamageable = receiver.Find<IDamageable>();
    // Invulnerable receivers are skipped before anything is recorded, so they leave no entry in
    // the hit log.
    if (!targetDamageable || targetDamageable->IsInvulnerable()) return;
    if (!weaponSO || !iAnimation || !iAnimation->currentAnimationSO) {
        engine::Log::Error("ParryReturn on '" + GetNode().Name() + "': needs a weapon and an animated owner");
        return;
    }
    const AnimationSO& own = *iAnimation->currentAnimationSO;
    DamageResult r = DamageCalculator::CalculatDamage(*weaponSO, own, 0, 0, 0);
    AtkInfo record;
    record.attackType = own.atkType;
    // Only the impulse is taken from the result. The record's damage is left at its default, since
    // this contact drains ShaQi.
    record.impulse = r.finalImpulse;
    record.hitedDir = HitedDirOf(other, *iAnimation);
    // The lambda keeps its own copy of the pointer, so a nested contact that overwrites
    // targetDamageable cannot redirect this delivery.
    IDamageable* target = targetDamageable;
    engine::Vec3 at = boxCollider ? HitLog::ContactPoint(*boxCollider, other) : other.GetBounds().center;
    HitLog::Instance().Landed(iAnimation->GetNode().Name(), receiver.Name(), record, at,
                              [target, record] { target->ConsumeShaQi(record); });
}

}  // namespace game
