#pragma once
// Holding the guard: the gauge in hand drains, the player can step forward and back at walking
// speed, and a caught blow plays its answer.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerParryState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
