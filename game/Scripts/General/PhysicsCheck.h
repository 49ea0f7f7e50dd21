#pragma once
// The ground test of a fighter: a circle below its feet against the ground layers.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace game {

class PhysicsCheck : public engine::Component {
public:
    engine::Vec3 offset;  // world units from the node, not scaled or turned with it
    float radius = 0;
    engine::LayerMask targetLayers;

    void CheckGround(bool& isGrounded) const;
};

}  // namespace game
