#pragma once
// What a colour track drives: any component on a bone that has a tint (the sprite does).
#include "engine/core/Math.h"

namespace engine {

class IAnimatedColor {
public:
    virtual ~IAnimatedColor() = default;
    virtual Color GetAnimatedColor() const = 0;
    virtual void SetAnimatedColor(const Color& color) = 0;
};

}  // namespace engine
