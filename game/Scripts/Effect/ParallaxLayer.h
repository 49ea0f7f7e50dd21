#pragma once
// A backdrop layer that follows the camera by a fraction of its motion: 1 stays fixed on screen
// (the sky), 0 stays in the world (the ground), between the two reads as distance.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class ParallaxLayer : public engine::Component {
public:
    engine::Vec2 factor{0.5f, 0.5f};

    void OnStart() override;
    void OnLateFrame() override;

private:
    engine::Vec3 startPosition_{};
    engine::Vec3 cameraStart_{};
    bool hasCamera_ = false;
};

}  // namespace game
