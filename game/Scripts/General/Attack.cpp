/*
 * Turns a collider entering a weapon's volume into one hit. OnOverlapBegin rejects contacts by
 * tag, by the attacker's current animation and by the receiver's invulnerability, then computes
 * damage, fills an AtkInfo and hands it to the hit log with the call that applies it. The
 * attacker's AnimationManagement, looked up once in OnCreate, supplies the attack data, the facing
 * and the name.
 */
#include "game/Scripts/General/Attack.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Shape.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "game/Scripts/Utility/ComponentFinder.h"
#include "game/Scripts/Utility/DamageCalculator.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace game {

void RegisterAttack(engine::TypeRegistry& types) {
    engine::RegisterComponent<Attack>(types, "Attack", [](auto& r) {
        r.Field("weaponSO", &Attack::weaponSO);
        r.Field("hitWeaponType", &Attack::hitWeaponType);
        r.Field("overrideDamage", &Attack::overrideDamage);
        r.Field("overrideImpulse", &Attack::overrideImpulse);
        r.Field("overrideRepel", &Attack::overrideRepel);
        r.Field("overrideShakeMagnitude", &Attack::overrideShakeMagnitude);
    });
    engine::RegisterComponent<PreAttack>(types, "PreAttack",
                                         [](auto& r) { r.Field("parryDir", &PreAttack::parryDir); });
    engine::RegisterComponent<MinionWeapon>(
        types, "MinionWeapon", [](auto& r) { r.Field("minionWeaponSO", &MinionWeapon::minionWeaponSO); });
}

int32_t HitedDirOf(const engine::Shape& receiver, const AnimationManagement& attacker) {
    return HitedDir(receiver.GetBounds().center.x, attacker.GetNode().WorldPosition().x);
}

float FacingOf(const AnimationManagement& attacker) {
    // A scale of exactly 0 counts as facing right.
    return attacker.GetNode().LocalScale().x < 0 ? -1.0f : 1.0f;
}

void Attack::OnCreate() {
    // The search starts at the parent, so an AnimationManagement on the volume's own node is not
    // considered.
    iAnimation = ComponentFinder::FindInParent<AnimationManagement>(GetNode().Parent());
}

void Attack::OnOverlapBegin(engine::Shape& other) {
    engine::Node& receiver = other.GetNode();
    if (!receiver.CompareTag("Enemy") && !receiver.CompareTag("Player")) return;
    // Equal tags mean the same side: enemies do not hit each other, nor the player himself.
    if (receiver.Tag() == GetNode().Tag()) return;
    if (!iAnimation || !iAnimation->currentAnimationSO) return;
    const AnimationSO& attack = *iAnimation->currentAnimationSO;
    // Contacts during idle, walking or recoil never hit.
    if (attack.animationType != AnimationType::Attack) return;
    targetDamageable = receiver.Find<IDamageable>();
    // An invulnerable receiver is skipped before the formula draws its random numbers.
    if (!targetDamageable || targetDamageable->IsInvulnerable()) return;
    if (!weaponSO) {
        engine::Log::Error("Attack on '" + GetNode().Name() + "': no weapon to hit with");
        return;
    }
    DamageResult r =
        DamageCalculator::CalculatDamage(*weaponSO, attack, overrideDamage, overrideImpulse, overrideRepel);
    AtkInfo info;
    info.attackType = attack.atkType;
    info.hitWeaponType = hitWeaponType;
    info.damage = r.finalDamage;
    info.impulse = r.finalImpulse;
    info.repel = r.finalRepel;
    info.hitedDir = HitedDirOf(other, *iAnimation);
    info.parryDir = 0;
    // An override of 0 means none. With a base of 1 and 0.5 added by the attack the shake is 1.5;
    // an override of 3 replaces that sum.
    info.cameraShakeMagnitude = overrideShakeMagnitude != 0
                                    ? overrideShakeMagnitude
                                    : weaponSO->baseShakeMagnitude + attack.addedShakeMagnitude;
    // Mirrors the attack's shake direction when the attacker faces left.
    info.cameraShakeDirection = attack.shakeDirection * FacingOf(*iAnimation);
    // A local copy lets the callback below capture the target and the hit by value, without
    // depending on this component or on targetDamageable, which the next contact overwrites.
    IDamageable* target = targetDamageable;
    engine::Shape* own = Find<engine::Shape>();
    // Without a shape of its own, the volume reports the centre of the receiver's bounds as the
    // contact point.
    engine::Vec3 at = own ? HitLog::ContactPoint(*own, other) : other.GetBounds().center;
    HitLog::Instance().Landed(iAnimation->GetNode().Name(), receiver.Name(), info, at,
                              [target, info] { target->TakeDamage(info); });
}

void PreAttack::OnCreate() {
    iAnimation = ComponentFinder::FindInParent<AnimationManagement>(GetNode().Parent());
}

void MinionWeapon::OnCreate() {
    // The weapon data is held by shared pointer, so this acts on the same object for every minion
    // that was given it.
    if (minionWeaponSO) minionWeaponSO->InitShaQiValue();
}

}  // namespace game
