/*
 * The signal handler only stores a number in a flag, and a system polls that flag as each frame
 * ends, so the quit request runs in ordinary code and not inside the handler.
 */
#include "app/StopSignals.h"

#include <SDL.h>

#include <csignal>

namespace app {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int signal) {
    g_signal = signal;
}

}  // namespace

void CatchStopSignals() {
#ifndef __EMSCRIPTEN__  // the page ends with its tab
    // SDL reads this hint when it starts up, so this has to run before SDL_Init.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;  // the next one has its default effect
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

int StopSignal() {
    return g_signal;
}

const char* StopSignalName() {
    switch (g_signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "no signal";
    }
}

void StopOnSignal::OnEndFrame() {
    if (g_signal != 0) engine::Engine::Get().RequestQuit();
}

}  // namespace app
