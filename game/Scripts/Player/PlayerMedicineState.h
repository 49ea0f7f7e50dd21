#pragma once
// Drinking the medicine; the heal itself runs as a routine on the player.
#include "game/Scripts/Utility/IState.h"

namespace game {

class PlayerMedicineState : public IState {
public:
    void OnEnter(Character* character) override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnExit() override;
};

}  // namespace game
