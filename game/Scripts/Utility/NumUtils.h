#pragma once
#include <cmath>
#include <cstdint>

namespace game {

struct NumUtils {
    // Half away from zero: 2.5 -> 3, -2.5 -> -3.
    static int32_t TraditionalRound(float number) {
        return static_cast<int32_t>(number >= 0 ? std::floor(number + 0.5f) : std::ceil(number - 0.5f));
    }
};

}  // namespace game
