/*
 * Fills WeaponSO records from JSON. The codec for WeaponComboInfo reads one combo and then checks
 * its pattern string, and RegisterWeaponSO binds the keys of the weapon, whose combo list is read
 * through that codec. As the codec specialises a template, it has to stand before the registration
 * that uses it.
 */
#include "game/Scripts/DataAssets/WeaponSO.h"

#include "engine/resources/Record.h"
#include "game/Scripts/DataAssets/ObjectCodec.h"

namespace engine {
template <>
struct FieldCodec<game::WeaponComboInfo> {
    static bool Read(const Json& j, game::WeaponComboInfo& v, LoadContext& ctx, std::string& err) {
        // comboList needs no special handling here: its codec is picked from the member's type, a
        // vector of shared AnimationSO pointers.
        static const auto fields = game::ObjectFields<game::WeaponComboInfo>()
                                       .Field("comboName", &game::WeaponComboInfo::comboName)
                                       .Field("comboList", &game::WeaponComboInfo::comboList);
        // ObjectFields fills err itself, so its failure is passed on as it is.
        if (!fields.Read(j, v, ctx, err)) return false;
        // Runs after the fields are stored, so on a false return v already holds the rejected
        // entry and must not be used. "001" passes, "02" is refused at the 2, and an empty name
        // passes because the loop has nothing to test.
        for (char c : v.comboName)
            if (c != '0' && c != '1') {
                err = "'comboName': \"" + v.comboName + "\" may only hold 0 (light) and 1 (heavy)";
                return false;
            }
        return true;
    }
};
}  // namespace engine

namespace game {

void RegisterWeaponSO(engine::RecordRegistry& records) {
    engine::RegisterRecord<WeaponSO>(records, "WeaponSO", [](auto& r) {
        r.Field("weaponState", &WeaponSO::weaponState);
        r.Field("weaponComboList", &WeaponSO::weaponComboList);
        // The single moves from here on are pointers to AnimationSO records; the keys ending in
        // SOList take a list of them instead.
        r.Field("idle_SO", &WeaponSO::idle_SO);
        r.Field("move_front_SO", &WeaponSO::move_front_SO);
        r.Field("move_back_SO", &WeaponSO::move_back_SO);
        r.Field("run_SO", &WeaponSO::run_SO);
        r.Field("run_end_SO", &WeaponSO::run_end_SO);
        r.Field("run_turn_SO", &WeaponSO::run_turn_SO);
        r.Field("front_dodge_SO", &WeaponSO::front_dodge_SO);
        r.Field("back_dodge_SO", &WeaponSO::back_dodge_SO);
        r.Field("jump_SO", &WeaponSO::jump_SO);
        r.Field("fall_SO", &WeaponSO::fall_SO);
        r.Field("land_SO", &WeaponSO::land_SO);
        r.Field("parry_duration_SO", &WeaponSO::parry_duration_SO);
        r.Field("parry_success_SOList", &WeaponSO::parry_success_SOList);
        r.Field("parry_frontmove_SO", &WeaponSO::parry_frontmove_SO);
        r.Field("parry_backmove_SO", &WeaponSO::parry_backmove_SO);
        r.Field("hurt_back_SOList", &WeaponSO::hurt_back_SOList);
        r.Field("hurt_front_SO", &WeaponSO::hurt_front_SO);
        r.Field("hurt_back_heavy_SO", &WeaponSO::hurt_back_heavy_SO);
        r.Field("die_SO", &WeaponSO::die_SO);
        r.Field("equip_SO", &WeaponSO::equip_SO);
        r.Field("unequip_SO", &WeaponSO::unequip_SO);
        r.Field("medicine_SO", &WeaponSO::medicine_SO);
        r.Field("insertatk_SOList", &WeaponSO::insertatk_SOList);
        r.Field("specialatk_SOList", &WeaponSO::specialatk_SOList);
        // These base numbers belong to the weapon; the amounts a single move adds are in its
        // AnimationSO. AsBaseValues hands on the six damage, impulse and repel values but not
        // baseShakeMagnitude.
        r.Field("lightAttackBasicDamage", &WeaponSO::lightAttackBasicDamage);
        r.Field("heavyAttackBasicDamage", &WeaponSO::heavyAttackBasicDamage);
        r.Field("lightAttackBasicImpulse", &WeaponSO::lightAttackBasicImpulse);
        r.Field("heavyAttackBasicImpulse", &WeaponSO::heavyAttackBasicImpulse);
        r.Field("lightAttackBasicRepel", &WeaponSO::lightAttackBasicRepel);
        r.Field("heavyAttackBasicRepel", &WeaponSO::heavyAttackBasicRepel);
        r.Field("baseShakeMagnitude", &WeaponSO::baseShakeMagnitude);
        r.Field("recoverShaQiTimer", &WeaponSO::recoverShaQiTimer);
        r.Field("stopRecoverShaQiDuration", &WeaponSO::stopRecoverShaQiDuration);
        r.Field("maxShaQi", &WeaponSO::maxShaQi);
        // Bound like the rest, so a record can give a starting gauge, but InitShaQiValue replaces
        // it with maxShaQi.
        r.Field("currentShaQi", &WeaponSO::currentShaQi);
    });
}

}  // namespace game
