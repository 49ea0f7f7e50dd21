#pragma once
// Standing still; sheathes the weapon once no enemy has been in range for a while.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerIdleState : public IState {
public:
    float unequipDuration = 3;  // seconds without a target before the weapon is sheathed
    float unequipTimer = 0;

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
