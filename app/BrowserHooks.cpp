// What the page's own script (and the browser test) may ask of the running game.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"

namespace {
std::string g_answer;  // the last answer, kept until the next call so the page can read it
}  // namespace

extern "C" {

// The active scene's name; empty before the first scene is loaded.
EMSCRIPTEN_KEEPALIVE const char* shaqi_scene() {
    engine::Engine* e = engine::Engine::Current();
    g_answer = e ? e->Scenes().ActiveName() : "";
    return g_answer.c_str();
}

// "x y": where a tap presses the active widget named `name`, in CSS pixels of the canvas; empty
// when no active widget has that name.
EMSCRIPTEN_KEEPALIVE const char* shaqi_widget_point(const char* name) {
    g_answer.clear();
    engine::UISystem* ui = engine::Engine::Current() ? engine::UISystem::Find() : nullptr;
    if (!ui || !name) return g_answer.c_str();
    if (auto p = ui->PointOf(name)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f %.1f", p->x, p->y);
        g_answer = text;
    }
    return g_answer.c_str();
}

// "N frames, interval I ms, work W ms": the browser loop's frames so far, their mean interval and
// the mean time the engine spent in one.
EMSCRIPTEN_KEEPALIVE const char* shaqi_frame_stats() {
    engine::Engine* e = engine::Engine::Current();
    engine::Platform* p = e ? e->GetSystem<engine::Platform>() : nullptr;
    g_answer.clear();
    if (!p) return g_answer.c_str();
    engine::Platform::FrameStats s = p->BrowserFrameStats();
    char text[96];
    std::snprintf(text, sizeof text, "%ld frames, interval %.2f ms, work %.2f ms", s.frames, s.meanIntervalMs,
                  s.meanWorkMs);
    g_answer = text;
    return g_answer.c_str();
}

// Ends the run after this frame, as closing the window does: outputs such as the trace are written.
EMSCRIPTEN_KEEPALIVE void shaqi_quit() {
    if (engine::Engine* e = engine::Engine::Current()) e->RequestQuit();
}
}
#endif
