#pragma once
// The bridge from the on-screen touch buttons to the player. So far it carries the touch movement
// that the input manager adds to the stick or keys; the buttons' operations come with the touch
// controls.
#include "engine/core/Math.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class MobileInputBridge : public SingletonMono<MobileInputBridge> {
public:
    engine::Vec2 currentMove;  // x is -1, 0 or 1; y stays 0

    engine::Vec2 GetMoveVector() const { return currentMove; }
};

}  // namespace game
