#pragma once
// Running, with its turn and end clips.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerRunState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
