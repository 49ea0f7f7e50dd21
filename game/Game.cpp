#include "game/Game.h"

namespace game {

bool Install(engine::Engine& engine, const GameOptions&) {
    // The menu scene starts empty; its content comes from the scene data as it is authored.
    engine.Scenes().Register("MainMenuScene", [](engine::Scene&) { return true; });
    return true;
}

}  // namespace game
