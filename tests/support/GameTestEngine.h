#pragma once
// An engine with the engine's systems and the game's classes, for suites that load game data
// without installing the whole game.
#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "game/Game.h"

struct GameTestEngine : engine::Engine {
    GameTestEngine() {
        engine::InstallSystems(*this);
        game::RegisterComponents(*this);
    }
};
