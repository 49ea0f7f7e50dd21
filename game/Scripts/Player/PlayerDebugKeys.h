#pragma once
// Keys that help by eye (--debug): F9 hits the player from the side it faces, F10 from behind.
#include "engine/core/Engine.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class Player;

class PlayerDebugKeys : public engine::System {
public:
    void OnPlatformEvents() override;

    // The blow the keys deal; `fromBehind` puts the attacker at the player's back.
    static AtkInfo DebugHit(const Player& player, bool fromBehind);

private:
    bool f9Down_ = false, f10Down_ = false;
};

}  // namespace game
