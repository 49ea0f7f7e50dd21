#pragma once
// Everything an engine runs is installed here: its systems, each in its slot of the frame order
// (SystemSlot in Engine.h), and its component and record classes. Drivers, tools and test fixtures
// call InstallSystems once, right after making the engine; the game then adds its own with
// game::Install.
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

class Platform;
class RenderSystem;
class AudioSystem;

// The systems that depend on how the program runs. Any may be left out: tests run without a
// window, a picture or sound.
struct EngineParts {
    EngineParts();
    ~EngineParts();
    EngineParts(EngineParts&&) noexcept;
    EngineParts& operator=(EngineParts&&) noexcept;

    std::unique_ptr<Platform> platform;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<AudioSystem> audio;
};

// Registers the engine's classes and installs input, UI, physics, animation and resources, plus
// the given parts.
void InstallSystems(Engine& engine, EngineParts parts = {});

// The engine's component classes; each is described in its own .cpp.
void RegisterComponents(Engine& engine);

}  // namespace engine
