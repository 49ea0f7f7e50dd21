#include "game/Scripts/Utility/DamageCalculator.h"

#include "engine/core/Random.h"

namespace game {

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
    if (engine::Random::Value() < attack.criticalChance) {
        damage *= attack.criticalDamage;
        critical = true;
    }
    return DamageResult(static_cast<int32_t>(damage), static_cast<int32_t>(impulse),
                        static_cast<int32_t>(repel), critical);
}

}  // namespace game
