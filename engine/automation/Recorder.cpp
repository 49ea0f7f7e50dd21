#include "engine/automation/Recorder.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
Recorder* g_active = nullptr;
}

Recorder::Recorder(std::string path, uint64_t seed, float dt, bool keepFrameTimes,
                   std::map<std::string, RecordedOption> options)
    : path_(std::move(path)), keepFrameTimes_(keepFrameTimes) {
    g_active = this;
    script_.seed = seed;
    script_.dt = dt;
    script_.options = std::move(options);
    out_.Open(path_, error_);
}

Recorder* Recorder::Active() {
    return g_active;
}

void Recorder::Note(ScriptEvent event) {
    Engine& e = Engine::Get();
    // Devices are read in step 1 of a frame; the event belongs before that frame's input pass.
    event.t.reset();
    event.frame = static_cast<int64_t>(e.time.frameCount) - (e.InFrame() ? 1 : 0);
    script_.events.push_back(std::move(event));
}

void Recorder::OnEndFrame() {
    ++frames_;
    if (keepFrameTimes_) script_.frameTimes.push_back(Engine::Get().time.unscaledDeltaTime);
}

bool Recorder::Finish() {
    if (saved_) return error_.empty();
    saved_ = true;
    if (g_active == this) g_active = nullptr;
    if (!out_.IsOpen()) return false;
    // A window run ends with its frame times; a headless one needs its length said.
    if (!keepFrameTimes_) script_.frames = frames_;
    out_.Write(InputScriptToJson(script_));
    return out_.Commit(error_);
}

void Recorder::OnShutdown() {
    if (!Finish()) Log::Error("Recording not saved: {}", error_);
}

}  // namespace engine
