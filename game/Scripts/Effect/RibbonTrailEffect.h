#pragma once
// Makes a trail waver: its node swings about its rest position along its own up direction, less
// the longer the trail lives. Hidden for good when the player dies.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Trail;
}

namespace game {

class RibbonTrailEffect : public engine::Component {
public:
    float amplitude = 0.25f;
    float frequency = 6;
    float decay = 2;
    float offsetSpeed = 2;
    engine::Ref<engine::Trail> trail;
    engine::Vec3 baseLocalPos;
    float offsetTime = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnLateFrame() override;

    void PlayerDie();

private:
    bool dead_ = false;
};

}  // namespace game
