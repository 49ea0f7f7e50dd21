#pragma once
// Names of the on-screen touch buttons.
#include <cstdint>

namespace game {

enum class PlayerInput : int32_t {
    None = 0,
    MoveLeft = 1,
    MoveRight = 2,
    LightAttack = 3,
    HeavyAttack = 4,
    Parry = 5,
    Jump = 6,
    Dodge = 7,
    Medicine = 8,
    SwitchWeapon = 9,
    Setting = 10,
};

}  // namespace game
