#pragma once
// Records what the devices did during a run as an input script that replays it exactly: events are
// stamped with the frames completed before them, and a window run also keeps every real frame time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/automation/InputScript.h"
#include "engine/core/Engine.h"
#include "engine/core/OutputFile.h"

namespace engine {

class Recorder : public System {
public:
    // `options` are the run's settings that shape what it simulates, kept for the replay.
    Recorder(std::string path, uint64_t seed, float dt, bool keepFrameTimes,
             std::map<std::string, RecordedOption> options = {});
    // Called by the input system for every change of a real device, in the order they happen.
    void Note(ScriptEvent event);
    void OnEndFrame() override;
    void OnShutdown() override;
    // The file is opened at once, so a path that cannot be written shows before the run.
    bool Ok() const { return out_.IsOpen(); }
    const std::string& Error() const { return error_; }
    // Writes the recording; false with Error() set when it could not be written whole.
    bool Finish();
    static Recorder* Active();

private:
    std::string path_;
    bool keepFrameTimes_;
    InputScript script_;  // the header, the events and the frame times so far
    int64_t frames_ = 0;
    OutputFile out_;
    std::string error_;
    bool saved_ = false;
};

}  // namespace engine
