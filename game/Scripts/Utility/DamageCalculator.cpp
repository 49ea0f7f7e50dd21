/*
 * Works out the damage, impulse and repel of one blow. The record version of CalculatDamage
 * reduces weapon and animation to plain values and calls the other, which draws the random numbers
 * and hands them to Resolve. Resolve draws nothing itself, so the same arguments give the same
 * result.
 */
#include "game/Scripts/Utility/DamageCalculator.h"

#include "engine/core/Random.h"
#include "game/Scripts/DataAssets/WeaponSO.h"

namespace game {

// Only Light has base values of its own; Heavy, Shadow, Blue and Red all use the heavy ones.
// Impulse and repel follow the same split.
float DamageCalculator::GetBaseDamage(const WeaponBaseValues& w, AttackType t) {
    return static_cast<float>(t == AttackType::Light ? w.lightAttackBasicDamage : w.heavyAttackBasicDamage);
}
float DamageCalculator::GetBaseImpulse(const WeaponBaseValues& w, AttackType t) {
    return static_cast<float>(t == AttackType::Light ? w.lightAttackBasicImpulse : w.heavyAttackBasicImpulse);
}
float DamageCalculator::GetBaseRepel(const WeaponBaseValues& w, AttackType t) {
    return static_cast<float>(t == AttackType::Light ? w.lightAttackBasicRepel : w.heavyAttackBasicRepel);
}

DamageResult DamageCalculator::CalculatDamage(const WeaponBaseValues& weapon, const AttackValues& attack,
                                              int overrideDamage, int overrideImpulse, int overrideRepel) {
    // Two draws, spread first: seeded runs depend on this order.
    float spread = engine::Random::Range(1.0f - baseDamageMultiplier, 1.0f + baseDamageMultiplier);
    float roll = engine::Random::Value();
    return Resolve(weapon, attack, overrideDamage, overrideImpulse, overrideRepel, spread, roll);
}

DamageResult DamageCalculator::CalculatDamage(const WeaponSO& weaponSO, const AnimationSO& animationSO,
                                              int overrideDamage, int overrideImpulse, int overrideRepel) {
    return CalculatDamage(weaponSO.AsBaseValues(), animationSO.AsAttackValues(), overrideDamage,
                          overrideImpulse, overrideRepel);
}

DamageResult DamageCalculator::Resolve(const WeaponBaseValues& weapon, const AttackValues& attack,
                                       int overrideDamage, int overrideImpulse, int overrideRepel,
                                       float spread, float roll) {
    // A non-zero override replaces both the base and the added value, though the spread still
    // applies to it. Zero means no override, so it cannot ask for a blow of zero.
    float d = overrideDamage != 0
                  ? static_cast<float>(overrideDamage)
                  : GetBaseDamage(weapon, attack.atkType) + static_cast<float>(attack.addedDamage);
    float i = overrideImpulse != 0
                  ? static_cast<float>(overrideImpulse)
                  : GetBaseImpulse(weapon, attack.atkType) + static_cast<float>(attack.addedImpulse);
    float r = overrideRepel != 0
                  ? static_cast<float>(overrideRepel)
                  : GetBaseRepel(weapon, attack.atkType) + static_cast<float>(attack.addedRepel);
    float damage = spread * d, impulse = spread * i, repel = spread * r;
    bool critical = false;
    // Strictly less, so a roll of 0 against a chance of 0 is no critical. Only damage grows;
    // impulse and repel keep their values.
    if (roll < attack.criticalChance) {
        damage *= attack.criticalDamage;
        critical = true;
    }
    // Fractions are cut off only here: 20 base and 5 added at spread 1.1 make 27.5, a critical of
    // 1.5 makes 41.25, and the result is 41.
    return DamageResult(static_cast<int32_t>(damage), static_cast<int32_t>(impulse),
                        static_cast<int32_t>(repel), critical);
}

}  // namespace game
