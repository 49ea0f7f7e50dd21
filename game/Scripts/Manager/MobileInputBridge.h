#pragma once
// The bridge from the on-screen touch buttons to the player: a button's press becomes the same
// player operation the keys and pads reach through the input manager, and the two movement buttons
// set a horizontal move that the input manager adds to the stick or keys. The settings panel blocks
// it while it is open: presses are dropped, releases still reset the movement and lower the guard.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/Scripts/Manager/PlayerInput.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class Player;

class MobileInputBridge : public SingletonMono<MobileInputBridge> {
public:
    engine::Ref<Player> player;  // found when enabled, cleared when disabled
    engine::Vec2 currentMove;    // x is -1, 0 or 1; y stays 0
    bool blockOperate = false;

    void OnEnable() override;
    void OnDisable() override;

    engine::Vec2 GetMoveVector() const { return currentMove; }
    void BlockMobileOperate();
    void UnblockMobileOperate();

    void OnButtonDown(PlayerInput playerInput);
    void OnButtonUp(PlayerInput playerInput);
    void OnButtonPressing(PlayerInput playerInput);
};

}  // namespace game
