#pragma once
// Keys that help by eye (--debug): F9 hits the player from the side it faces, F10 from behind; F7
// and F8 bring a light and a blue blow to its guard, from the next side each time.
#include "engine/core/Engine.h"
#include "game/Scripts/Utility/CombatTypes.h"

namespace game {

class Player;

class PlayerDebugKeys : public engine::System {
public:
    void OnPlatformEvents() override;

    // The blow the keys deal; `fromBehind` puts the attacker at the player's back.
    static AtkInfo DebugHit(const Player& player, bool fromBehind);
    // The record a guard volume would make of such a blow from side `parryDir`.
    static AtkInfo DebugParry(const Player& player, AttackType type, ParryDir parryDir);

private:
    bool f7Down_ = false, f8Down_ = false, f9Down_ = false, f10Down_ = false;
    int nextParryDir_ = 0;
};

}  // namespace game
