#pragma once
// The dodge: invulnerable, moved only by its record's pushes; its second half can be cancelled.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerDodgeState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
