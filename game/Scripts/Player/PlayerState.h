#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"

namespace game {

enum class PlayerState : int32_t {
    IdleState = 0,
    WalkState = 1,  // has no state object: requesting it is an error
    MoveState = 2,
    RunState = 3,
    AttackState = 4,
    ParryState = 5,
    DodgeState = 6,
    FallState = 7,
    HurtState = 8,
    MedicineState = 9,
    DieState = 10,
};

// The value's name; the number for a value outside the enumeration.
std::string PlayerStateName(PlayerState state);

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::PlayerState> {
    static const std::vector<std::pair<const char*, game::PlayerState>>& Table() {
        using S = game::PlayerState;
        static const std::vector<std::pair<const char*, S>> t{
            {"IdleState", S::IdleState},     {"WalkState", S::WalkState},
            {"MoveState", S::MoveState},     {"RunState", S::RunState},
            {"AttackState", S::AttackState}, {"ParryState", S::ParryState},
            {"DodgeState", S::DodgeState},   {"FallState", S::FallState},
            {"HurtState", S::HurtState},     {"MedicineState", S::MedicineState},
            {"DieState", S::DieState}};
        return t;
    }
};
}  // namespace engine
