#pragma once
// A fighter's guard volume, opened and closed by the start and stop events carrying the fighter's
// index: a pre-attack volume of the other side entering it makes a parry record for the fighter to
// judge. The parry-return volume opens for a moment on a perfect parry and drains the ShaQi of
// whoever it touches.
#include <map>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace engine {
class BoxShape;
}

namespace game {

class AnimationManagement;
class IDamageable;
class IParry;

class Parry : public engine::Component {
public:
    CharacterIndex currentCharacterIndex = CharacterIndex::A;
    CharacterType currentCharacterType = CharacterType::Player;
    IParry* iParry = nullptr;  // the fighter above this volume, which owns it
    engine::Ref<engine::BoxShape> boxCollider;
    std::map<ParryDir, int32_t> parryDirDict;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnOverlapBegin(engine::Shape& other) override;

    void StartParry(CharacterIndex characterIndex);
    void StopParry(CharacterIndex characterIndex);
};

class ParryReturn : public engine::Component {
public:
    engine::Ref<engine::BoxShape> boxCollider;
    float parryReturnOffTime = 0.05f;  // seconds of game time the volume stays open
    std::shared_ptr<WeaponSO> weaponSO;
    engine::Ref<AnimationManagement> iAnimation;
    IDamageable* targetDamageable = nullptr;  // the receiver of the last contact; read only during it

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnOverlapBegin(engine::Shape& other) override;

    void OnParryReturn();

private:
    engine::Routine CloseAfter(float seconds);
};

}  // namespace game
