#pragma once
// An engine with the engine's own systems and classes installed, as every suite starts from.
#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"

#include <string_view>

struct TestEngine : engine::Engine {
    TestEngine() { engine::InstallSystems(*this); }
};

// Whether a captured error's text contains TEXT.
inline bool HasError(std::string_view text) {
    for (auto& e : engine::Log::Captured())
        if (e.level == engine::LogLevel::Error && e.text.find(text) != std::string::npos) return true;
    return false;
}
