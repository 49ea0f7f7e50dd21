#pragma once
// The player's range volume: an enemy's box collider entering it makes the enemy and the player
// each other's target; leaving it undoes that.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class TargetDetect : public engine::Component {
public:
    engine::Ref<engine::Node> player;

    void OnOverlapBegin(engine::Shape& other) override;
    void OnOverlapEnd(engine::Shape& other) override;
};

}  // namespace game
