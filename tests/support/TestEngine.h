#pragma once
// An engine with the engine's own systems and classes installed, as every suite starts from.
#include "engine/core/Engine.h"
#include "engine/core/Install.h"

struct TestEngine : engine::Engine {
    TestEngine() { engine::InstallSystems(*this); }
};
