#pragma once
// SIGINT, SIGTERM and SIGHUP end a run as its last frame would: the frame in progress finishes, then
// every output (the recording held in memory, the trace, the pictures) is written whole. A second
// signal of the same kind ends the process at once, for a run that no longer answers.
#include "engine/core/Engine.h"

namespace app {

// Takes the three signals over from their default (and from SDL, which only turns SIGINT into a
// window's quit).
void CatchStopSignals();
// The signal that asked the run to stop, 0 while none has.
int StopSignal();
const char* StopSignalName();  // "SIGTERM"

// Ends the run after the frame in which a stop signal arrived.
class StopOnSignal : public engine::System {
public:
    void OnEndFrame() override;
};

}  // namespace app
