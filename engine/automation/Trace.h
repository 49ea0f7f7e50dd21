#pragma once
// Per-frame traces (JSON lines) and the state hash printed at the end of headless runs. Areas add
// their own sections; a section returning null is left out of that frame.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"

namespace engine {

class Trace {
public:
    using Json = nlohmann::json;
    // Sections belong to the current engine and keep their registration order in every line.
    // Returns an id for RemoveSection. An unhashed section (readings of the machine, such as memory)
    // is written in the lines but left out of StateHash, which must stay the same from run to run.
    static int AddSection(const std::string& name, std::function<Json()> producer, bool hashed = true);
    static void RemoveSection(int id);
    // Raised game events, collected for the frame being traced (payload may be null).
    static void NoteEvent(const std::string& name, Json payload);
    static bool Collecting();  // a trace is being written: raised events are worth noting
    // Extra state folded into the summary hash (bodies, timers ...), as bytes.
    static int AddHashSource(std::function<void(std::string& bytes)> source);
    static void RemoveHashSource(int id);

    // The whole state as one hash: scenes, node transforms, hash sources and every section.
    static uint64_t StateHash(Engine& engine);
    // Builds the line for the current frame (also used by tests).
    static Json FrameLine(Engine& engine);

private:
    friend class TraceWriter;
    static void TakeFrameNotes(Json& events, Json& logs);
};

// Writes one line every `every` frames; WriteFrame runs after everything else of the frame's end
// (the app calls it from an end-of-frame hook). Events and logs of frames not written go into the
// next line written, and WriteLastFrame writes the run's last frame when it was not a multiple.
class TraceWriter : public System {
public:
    TraceWriter(const std::string& path, int every);
    ~TraceWriter() override;
    bool Ok() const { return out_.IsOpen(); }
    const std::string& Error() const { return error_; }  // why it could not be opened or written
    void WriteFrame();
    void WriteLastFrame();
    // Closes the trace; false with Error() set when any of it could not be written.
    bool Finish();
    void OnShutdown() override;

private:
    OutputFile out_;
    std::string error_;
    bool finished_ = false;
    int every_;
    uint64_t lastWritten_ = 0;  // the frame of the last line
    int logListener_ = 0;
    void WriteLine(Engine& e);
};

}  // namespace engine
