#pragma once
// Installs the game into an engine: its scenes, services and content.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"

namespace engine {
class Resources;
}

namespace game {

struct GameOptions {
    std::string assetsDir;
    bool headless = false;
    bool touch = false;  // show the touch controls (a touch screen was found, or --touch)
    bool debug = false;  // keys that help by eye (F9, F10 hit the player)
    bool bot = false;    // an autoplay fighter plays the player
    float botSkill = 1;  // 0..1: its reaction time and error rate, also in attract mode
    uint64_t seed = 1;   // the bot's own random choices start from it
};

// Registers the game's classes and adds its systems, scenes, hooks and trace sections to an engine
// that engine::InstallSystems has set up; once per engine. False (with the reason logged) when the
// game cannot start.
bool Install(engine::Engine& engine, const GameOptions& options);

// The game's component and record classes; each is described in its own .cpp.
void RegisterComponents(engine::Engine& engine);

// What the game's objects need of templates and scenes, for --check-assets (each rule names the
// file and the node).
void AddAssetRules(engine::Resources& resources);

}  // namespace game
