/*
 * Collects device events and, if asked, frame times in memory, and writes them as one JSON script
 * in Finish. The constructor makes the recorder the active one; Finish or shutdown ends that.
 */
#include "engine/automation/Recorder.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace {
Recorder* g_active = nullptr;
}

Recorder::Recorder(std::string path, uint64_t seed, float dt, bool keepFrameTimes)
    : path_(std::move(path)), seed_(seed), dt_(dt), keepFrameTimes_(keepFrameTimes) {
    g_active = this;
    out_.Open(path_, error_);
}

Recorder* Recorder::Active() {
    return g_active;
}

void Recorder::Note(ScriptEvent event) {
    Engine& e = Engine::Get();
    // Devices are read in step 1 of a frame; the event belongs before that frame's input pass.
    event.t.reset();
    // Within a frame the count already includes that frame: 401 there becomes 400, and
    // ScriptPlayer::Feed plays it once 400 frames are done.
    event.frame = static_cast<int64_t>(e.time.frameCount) - (e.InFrame() ? 1 : 0);
    events_.push_back(std::move(event));
}

void Recorder::OnEndFrame() {
    if (keepFrameTimes_) frameTimes_.push_back(Engine::Get().time.unscaledDeltaTime);
}

bool Recorder::Finish() {
    // Shutdown calls this again after an explicit Finish; the repeat only reports the first
    // outcome.
    if (saved_) return error_.empty();
    saved_ = true;
    if (g_active == this) g_active = nullptr;
    if (!out_.IsOpen()) return false;
    nlohmann::json doc;
    doc["seed"] = seed_;
    doc["dt"] = dt_;
    if (keepFrameTimes_) doc["frameTimes"] = frameTimes_;
    doc["events"] = nlohmann::json::array();
    for (auto& e : events_) doc["events"].push_back(nlohmann::json::parse(ScriptEventToJson(e)));
    out_.Write(doc.dump(1) + '\n');
    return out_.Commit(error_);
}

void Recorder::OnShutdown() {
    if (!Finish()) Log::Error("Recording not saved: {}", error_);
}

}  // namespace engine
