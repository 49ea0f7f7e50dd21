#pragma once
#include <cstdint>

#include "engine/core/Reflect.h"

namespace game {

// Which volume a settings slider is bound to.
enum class SliderType : int32_t { FxSlider = 0, BgmSlider = 1 };

}  // namespace game

template <>
struct engine::EnumNames<game::SliderType> {
    static const std::vector<std::pair<const char*, game::SliderType>>& Table() {
        static const std::vector<std::pair<const char*, game::SliderType>> t = {
            {"FxSlider", game::SliderType::FxSlider}, {"BgmSlider", game::SliderType::BgmSlider}};
        return t;
    }
};
