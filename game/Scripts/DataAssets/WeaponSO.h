/*
 * Gathers what a fighter needs from one weapon: pointers to its moves, its combos, its base
 * numbers and a gauge that changes during play. The gauge lives in the record itself, so holders
 * of the same WeaponSO share one value. AsBaseValues copies the fixed numbers out for code that
 * should not depend on the record.
 */
#pragma once
// A weapon set: the moves made with it, its combos, its base values and its own ShaQi gauge.
#include <memory>
#include <string>
#include <vector>

#include "game/Scripts/DataAssets/AnimationSO.h"

namespace game {

// A new state also needs a line in the EnumNames table at the end of the file.
enum class WeaponState : int32_t { Stand = 0, Weapon1 = 1, Weapon2 = 2 };

struct WeaponComboInfo {
    std::string comboName;  // "0" light, "1" heavy, one character per attack
    std::vector<std::shared_ptr<AnimationSO>> comboList;
};

class WeaponSO {
public:
    using SO = std::shared_ptr<AnimationSO>;
    WeaponState weaponState = WeaponState::Stand;
    std::vector<WeaponComboInfo> weaponComboList;
    // A move that was not assigned is null, so test the pointer before using it. Two weapons may
    // point to the same move, and then share its canTransition flag.
    SO idle_SO, move_front_SO, move_back_SO, run_SO, run_end_SO, run_turn_SO, front_dodge_SO, back_dodge_SO,
        jump_SO, fall_SO, land_SO, parry_duration_SO;
    std::vector<SO> parry_success_SOList;
    SO parry_frontmove_SO, parry_backmove_SO;
    std::vector<SO> hurt_back_SOList;
    SO hurt_front_SO, hurt_back_heavy_SO, die_SO, equip_SO, unequip_SO, medicine_SO;
    std::vector<SO> insertatk_SOList, specialatk_SOList;
    int32_t lightAttackBasicDamage = 0, heavyAttackBasicDamage = 0;
    int32_t lightAttackBasicImpulse = 0, heavyAttackBasicImpulse = 0;
    int32_t lightAttackBasicRepel = 0, heavyAttackBasicRepel = 0;
    float baseShakeMagnitude = 0.4f;
    float recoverShaQiTimer = 0;
    float stopRecoverShaQiDuration = 1.5f;
    float maxShaQi = 100;
    float currentShaQi = 0;

    // A fraction, not a number out of a hundred: 25 of 100 gives 0.25. A maximum of zero gives 0
    // instead of a division by zero.
    float shaQiPercentage() const { return maxShaQi != 0 ? currentShaQi / maxShaQi : 0; }
    // Call it once maxShaQi has its final value, since later changes to the maximum do not refill
    // the gauge.
    void InitShaQiValue() { currentShaQi = maxShaQi; }
    WeaponBaseValues AsBaseValues() const {
        WeaponBaseValues v;
        v.lightAttackBasicDamage = lightAttackBasicDamage;
        v.heavyAttackBasicDamage = heavyAttackBasicDamage;
        v.lightAttackBasicImpulse = lightAttackBasicImpulse;
        v.heavyAttackBasicImpulse = heavyAttackBasicImpulse;
        v.lightAttackBasicRepel = lightAttackBasicRepel;
        v.heavyAttackBasicRepel = heavyAttackBasicRepel;
        return v;
    }
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::WeaponState> {
    static const std::vector<std::pair<const char*, game::WeaponState>>& Table() {
        static const std::vector<std::pair<const char*, game::WeaponState>> t{
            {"Stand", game::WeaponState::Stand},
            {"Weapon1", game::WeaponState::Weapon1},
            {"Weapon2", game::WeaponState::Weapon2}};
        return t;
    }
};
}  // namespace engine
