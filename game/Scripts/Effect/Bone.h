#pragma once
// A bone that speed lines are drawn from: lines run from the bone's own node to three points spread
// about the centre of its far end.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class Bone : public engine::Component {
public:
    engine::Ref<engine::Node> endCenter;
    engine::Vec3 startPos;
    std::vector<engine::Vec3> endPos{3};  // three lines per bone, even before it has an end
    engine::Vec3 endOffset{0.5f, 0, 0};
    float startWidth = 0.4f;
    float endWidth = 0.4f;

    void OnCreate() override;
    // The far-end points about the current `endCenter`, without moving it.
    void UpdateEndPos();
};

}  // namespace game
