#pragma once
// The player's perfect-dodge volume: a red attack's hit volume entering it is dodged perfectly and
// opens the counter; any other attack only counts as a dodge for the tutorial.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class BoxShape;
}

namespace game {

class Attack;

class PerfectDodge : public engine::Component {
public:
    engine::Ref<engine::BoxShape> boxCollider;
    engine::Ref<Attack> otherAttack;

    void OnCreate() override;
    void OnOverlapBegin(engine::Shape& other) override;
};

}  // namespace game
