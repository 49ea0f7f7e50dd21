#pragma once
// Exists for completeness: death runs as a routine and leaves the state where the hit left it.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerDieState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
