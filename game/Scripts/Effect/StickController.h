#pragma once
// Gives every listed bone its speed lines before the first frame: one line per far-end point.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class Bone;

class StickController : public engine::Component {
public:
    std::vector<engine::Ref<Bone>> bones;

    void OnStart() override;
};

}  // namespace game
