#pragma once
// Turns a weapon and the attack being played into damage, impulse and repel, with one shared random
// spread and a chance of a critical hit.
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class WeaponSO;
class AnimationSO;

// What the formula reads from a weapon and from an attack animation; WeaponSO and AnimationSO
// provide these.
struct WeaponBaseValues {
    int32_t lightAttackBasicDamage = 0, heavyAttackBasicDamage = 0;
    int32_t lightAttackBasicImpulse = 0, heavyAttackBasicImpulse = 0;
    int32_t lightAttackBasicRepel = 0, heavyAttackBasicRepel = 0;
};
struct AttackValues {
    AttackType atkType = AttackType::Light;
    int32_t addedDamage = 0, addedImpulse = 0, addedRepel = 0;
    float criticalChance = 0, criticalDamage = 0;
};

class DamageCalculator {
public:
    static inline float baseDamageMultiplier = 0.2f;  // half-width of the random spread

    static DamageResult CalculatDamage(const WeaponBaseValues& weapon, const AttackValues& attack,
                                       int overrideDamage, int overrideImpulse, int overrideRepel);
    static DamageResult CalculatDamage(const WeaponSO& weaponSO, const AnimationSO& animationSO,
                                       int overrideDamage, int overrideImpulse, int overrideRepel);
    // The formula once its two draws are made: the spread in [0.8, 1.2] and the critical roll.
    static DamageResult Resolve(const WeaponBaseValues& weapon, const AttackValues& attack,
                                int overrideDamage, int overrideImpulse, int overrideRepel, float spread,
                                float roll);

private:
    static float GetBaseDamage(const WeaponBaseValues& w, AttackType t);
    static float GetBaseImpulse(const WeaponBaseValues& w, AttackType t);
    static float GetBaseRepel(const WeaponBaseValues& w, AttackType t);
};

}  // namespace game
