#pragma once
// Installs the game into an engine: its scenes, services and content.
#include <string>

#include "engine/core/Engine.h"

namespace game {

struct GameOptions {
    std::string assetsDir;
    bool headless = false;
    bool touch = false;  // show the touch controls (a touch screen was found, or --touch)
    bool debug = false;  // keys that help by eye (F9, F10 hit the player)
};

// False (with the reason logged) when the game cannot start.
bool Install(engine::Engine& engine, const GameOptions& options);

}  // namespace game
