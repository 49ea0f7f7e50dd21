#pragma once
// Gives every listed bone its speed lines before the first frame: one line per far-end point. Lines
// are made then or never in this scene: switched on later, they wait for the next fight.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class Bone;

class StickController : public engine::Component {
public:
    std::vector<engine::Ref<Bone>> bones;

    void OnStart() override;
    void OnDestroy() override;

    // Whether speed lines are switched on but wait for the next fight: a controller in play started
    // with the switch off and made none.
    static bool LinesWaitForNextFight();

private:
    bool withoutLines_ = false;  // started with the switch off
};

}  // namespace game
