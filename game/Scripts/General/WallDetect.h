#pragma once
// Walls beside a fighter: two circles left and right, reported to the fighter only when they change.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class WallDetect : public engine::Component {
public:
    engine::Ref<engine::Node> father;
    bool fatherDie = false;
    engine::LayerMask targetLayers;
    engine::Vec3 leftWallOffset, rightWallOffset;
    float radius = 0;
    bool leftLast = false, rightLast = false;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void FatherDie() { fatherDie = true; }
};

}  // namespace game
