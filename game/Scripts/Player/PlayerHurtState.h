#pragma once
// A hit's recoil with its knock-back; afterwards the player faces the enemy again.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerHurtState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
