#pragma once
// Playing the attacks of a combo chain: inputs in the first 0.15 s of an attack are lost, inputs in
// its buffer window queue the next attack for its combo point, inputs after that start a new chain.
#include "game/Scripts/Utility/IState.h"

namespace game {
class AnimationSO;
}

namespace game {

class PlayerAttackState : public IState {
public:
    // A heavy follow-up was refused for want of ShaQi: the clip plays out without its timed entries.
    bool dontHaveEnoughShaQi = false;

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;

private:
    // The combo window's step for the record that was current when it began; false when the frame
    // step ends here.
    bool ComboWindow(AnimationSO& record);
};

}  // namespace game
