#pragma once
// The small canvas above a minion. It is not a child of the minion's body, which flips by negative
// scale, so it follows the body's position and keeps its own orientation.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class UIRect;
}

namespace game {

class Minion_1_Canvas : public engine::Component {
public:
    engine::Ref<engine::UIRect> rectTransform;
    engine::Ref<engine::Node> father;
    engine::Vec3 canvasOffset;

    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace game
