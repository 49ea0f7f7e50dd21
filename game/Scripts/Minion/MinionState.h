#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"

namespace game {

// The values also index the minion's list of choosable states, so only 0 .. 3 may be chosen.
enum class MinionState : int32_t {
    IdleState = 0,
    MoveState = 1,
    AttackState = 2,
    ParryState = 3,
    HurtState = 4,
    DieState = 5,
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::MinionState> {
    static const std::vector<std::pair<const char*, game::MinionState>>& Table() {
        using S = game::MinionState;
        static const std::vector<std::pair<const char*, S>> t{
            {"IdleState", S::IdleState},   {"MoveState", S::MoveState}, {"AttackState", S::AttackState},
            {"ParryState", S::ParryState}, {"HurtState", S::HurtState}, {"DieState", S::DieState}};
        return t;
    }
};
}  // namespace engine
