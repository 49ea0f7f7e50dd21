#pragma once
// In the air: jump, fall and landing.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerFallState : public IState {
public:
    bool fastFall = false;  // fell fast enough for a heavy landing

    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
