/*
 * Gives each touch button a fixed number and a text name, the enum holding the numbers and the
 * engine::EnumNames specialisation pairing them with names.
 */
#pragma once
// Names of the on-screen touch buttons.
#include <cstdint>

#include "engine/core/Reflect.h"

namespace game {

// A new button needs its row in the table below and a case in MobileInputBridge; without the case
// its press reaches the default branch and does nothing.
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

// Stands outside namespace game because a specialisation of an engine template cannot be declared
// inside an unrelated namespace.
template <>
struct engine::EnumNames<game::PlayerInput> {
    static const std::vector<std::pair<const char*, game::PlayerInput>>& Table() {
        using P = game::PlayerInput;
        // Built on the first call and kept for the run, so the returned reference stays valid.
        static const std::vector<std::pair<const char*, P>> t = {{"None", P::None},
                                                                 {"MoveLeft", P::MoveLeft},
                                                                 {"MoveRight", P::MoveRight},
                                                                 {"LightAttack", P::LightAttack},
                                                                 {"HeavyAttack", P::HeavyAttack},
                                                                 {"Parry", P::Parry},
                                                                 {"Jump", P::Jump},
                                                                 {"Dodge", P::Dodge},
                                                                 {"Medicine", P::Medicine},
                                                                 {"SwitchWeapon", P::SwitchWeapon},
                                                                 {"Setting", P::Setting}};
        return t;
    }
};
