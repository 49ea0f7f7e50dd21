/*
 * Turns the engine's per-frame profile into CSV rows. Start attaches the profile to the engine,
 * whose frameDone callback leads to Row; Finish detaches it and commits the file. Columns and Row
 * must list their fields in the same order.
 */
#include "app/PerfLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/render/Render.h"

namespace app {

namespace {

// This slot gets no column of its own, since its time is split into drawMs and presentMs.
constexpr int kRenderSlot = static_cast<int>(engine::SystemSlot::Render);

void Add(std::string& line, double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ",%.4f", ms);
    line += buf;
}

}  // namespace

PerfLog::~PerfLog() {
    // The engine holds a pointer to a member of this object, so it must be detached if Finish was
    // not called. The file is not committed here.
    if (engine_) engine_->SetFrameProfile(nullptr);
}

std::vector<std::string> PerfLog::Columns() {
    std::vector<std::string> c = {"frame", "clockMs", "dtMs", "workMs", "simMs", "drawMs", "presentMs"};
    for (int s = 0; s < engine::SlotCount(); ++s)
        if (s != kRenderSlot) c.push_back(std::string(engine::SlotName(s)) + "Ms");
    for (int p = 0; p < engine::FrameProfile::kPhases; ++p)
        c.push_back(std::string(engine::PhaseName(static_cast<engine::FramePhase>(p))) + "Ms");
    return c;
}

bool PerfLog::Start(const std::string& path, engine::Engine& engine, engine::RenderSystem* render,
                    std::string& error) {
    if (!file_.Open(path, error)) return false;
    std::string header;
    for (auto& c : Columns()) header += (header.empty() ? "" : ",") + c;
    file_.Write(header + "\n");
    engine_ = &engine;
    render_ = render;
    // The callback captures `this`, so the object must stay at its address while timing runs.
    profile_.frameDone = [this](const engine::FrameProfile& p) { Row(p); };
    engine.SetFrameProfile(&profile_);
    return true;
}

void PerfLog::Row(const engine::FrameProfile& p) {
    const engine::TimeState& t = engine_->time;
    double renderMs = p.Slot(kRenderSlot);
    // The renderer's turn is its drawing, then the present (and screenshots read back).
    double drawMs = 0;
    // A draw time from an earlier frame is ignored, leaving the whole turn to presentMs. The min
    // keeps presentMs from going negative: a 5 ms turn with 5.2 ms drawn gives 5 and 0.
    if (render_ && render_->LastDrawnFrame() == t.frameCount)
        drawMs = std::min<double>(render_->LastDrawMs(), renderMs);
    line_ = std::to_string(t.frameCount);
    double clockMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    Add(line_, clockMs);
    Add(line_, t.unscaledDeltaTime * 1000.0);
    Add(line_, p.frameMs);
    Add(line_, p.frameMs - renderMs);
    Add(line_, drawMs);
    Add(line_, renderMs - drawMs);
    for (int s = 0; s < engine::SlotCount(); ++s)
        if (s != kRenderSlot) Add(line_, p.Slot(s));
    for (int i = 0; i < engine::FrameProfile::kPhases; ++i)
        Add(line_, p.Phase(static_cast<engine::FramePhase>(i)));
    line_ += '\n';
    file_.Write(line_);
}

bool PerfLog::Finish(std::string& error) {
    // Never started or already finished: nothing to commit, so this counts as success.
    if (!engine_) return true;
    engine_->SetFrameProfile(nullptr);
    engine_ = nullptr;
    return file_.Commit(error);
}

}  // namespace app
