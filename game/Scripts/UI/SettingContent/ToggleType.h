/*
 * Defines the effect choices for a settings toggle and a table that pairs each choice with its
 * name.
 */
#pragma once
#include <cstdint>

#include "engine/core/Reflect.h"

namespace game {

// Which effect switch a settings toggle is bound to.
enum class ToggleType : int32_t { BlurSetting = 0, StickSetting = 1, TrailSetting = 2 };

}  // namespace game

template <>
struct engine::EnumNames<game::ToggleType> {
    static const std::vector<std::pair<const char*, game::ToggleType>>& Table() {
        // Listed by hand, so a new enumerator needs its own row here to have a name.
        static const std::vector<std::pair<const char*, game::ToggleType>> t = {
            {"BlurSetting", game::ToggleType::BlurSetting},
            {"StickSetting", game::ToggleType::StickSetting},
            {"TrailSetting", game::ToggleType::TrailSetting}};
        return t;
    }
};
