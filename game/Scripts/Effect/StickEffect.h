#pragma once
// One speed line: from its bone's node to one of the bone's far-end points, dark red fading out
// within the first fifth of its length. Hidden for good when the player dies.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Gradient.h"

namespace engine {
class LineStrip;
}

namespace game {

class Bone;

class StickEffect : public engine::Component {
public:
    engine::Ref<engine::LineStrip> lr;
    engine::Ref<Bone> fatherBone;
    engine::Gradient gradient;
    std::vector<engine::ColorKey> colorKeys;
    std::vector<engine::AlphaKey> alphaKeys;
    int32_t index = 0;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void PlayerDie();

private:
    bool setUp_ = false;  // made with the switch on
    bool dead_ = false;
};

}  // namespace game
