#pragma once
// Walking, forward or (facing a target) backward; running starts after a while without a target.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerMoveState : public IState {
public:
    float previousInputX = 0;  // the input the walk started or last reversed with

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
