#pragma once
// A weapon's hit volume: an enemy's (or the player's) collider entering it while the owner plays an
// attack takes a hit computed from the weapon and the attack. A pre-attack volume only announces the
// blow to parry volumes; a minion names its weapon data with MinionWeapon.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class AnimationManagement;
class IDamageable;

class Attack : public engine::Component {
public:
    std::shared_ptr<WeaponSO> weaponSO;
    HitWeaponType hitWeaponType = HitWeaponType::Blade;
    int32_t overrideDamage = 0;
    int32_t overrideImpulse = 0;
    int32_t overrideRepel = 0;
    float overrideShakeMagnitude = 0;
    engine::Ref<AnimationManagement> iAnimation;
    IDamageable* targetDamageable = nullptr;  // the receiver of the last contact; read only during it

    void OnCreate() override;
    void OnOverlapBegin(engine::Shape& other) override;
};

class PreAttack : public engine::Component {
public:
    ParryDir parryDir = ParryDir::LeftAtk;
    engine::Ref<AnimationManagement> iAnimation;

    void OnCreate() override;
};

class MinionWeapon : public engine::Component {
public:
    std::shared_ptr<WeaponSO> minionWeaponSO;

    void OnCreate() override;
};

// -1 or +1 for a receiver's collider against the attacker's animation root (the facing that looks
// at the attacker).
int32_t HitedDirOf(const engine::Shape& receiver, const AnimationManagement& attacker);
// The attacker's facing as its root's horizontal scale: +1 right, -1 left.
float FacingOf(const AnimationManagement& attacker);

}  // namespace game
