#pragma once
// Input scripts, traces and recordings for one run of `shaqi`.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/PerfLog.h"
#include "engine/automation/InputScript.h"
#include "engine/automation/Recorder.h"
#include "engine/automation/Trace.h"
#include "engine/platform/Platform.h"

namespace app {

// Script events into the input system's virtual devices (and into a running recording).
class DeviceSink : public engine::ScriptSink {
public:
    void Key(const std::string& name, bool down) override;
    void PadButton(const std::string& name, bool down) override;
    void Stick(const std::string& name, float x, float y) override;
    void PadUnplug() override;
    void Touch(int finger, const std::string& phase, float x, float y) override;
    void MouseButton(const std::string& name, bool down, float x, float y) override;
    void MouseMove(float x, float y) override;
    bool Click(const std::string& nodeName) override;
};

class Automation {
public:
    Automation();
    ~Automation();
    // Reads and checks the script of --input or --replay before anything runs; false with `error` set.
    // A replay runs as it was recorded: its seed, frame time, length and settings go into `options`,
    // and a setting on the command line that differs from the recording's is an error.
    bool Prepare(AppOptions& options, std::string& error);
    // The real frame times a replay of a window run steps through.
    std::vector<float> FrameTimes() const;
    // Whether a replay says if the touch panel shows (then a touch screen does not decide it).
    bool FixesTouch() const;
    // The settings of this run a recording keeps for its replay (`touch`: whether the panel shows).
    static std::map<std::string, engine::RecordedOption> SettingsToRecord(const AppOptions& options,
                                                                          bool touch, int width, int height);
    // Things worth a word before the run (events of a recording that will never play ...).
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // Hooks into the engine; call after the platform is added and before the input system exists, so
    // that script events reach the devices ahead of the input pass of each frame (and after the
    // renderer, whose time --perf splits).
    bool Attach(engine::Engine& engine, engine::Platform& platform, uint64_t seed, float dt, bool touch,
                std::string& error);
    // Writes the trace's line for the last frame when --trace-every skipped it, so that what that
    // frame and those before it raised and logged is not lost; call once the last frame has run.
    void EndOfRun();
    // Saves the recording and closes the trace; false with `error` naming each file not written whole.
    bool Finish(std::string* error = nullptr);

private:
    class Driver;
    const AppOptions* options_ = nullptr;
    std::optional<engine::InputScript> script_;
    std::unique_ptr<DeviceSink> sink_;
    engine::TraceWriter* trace_ = nullptr;
    engine::Recorder* recorder_ = nullptr;
    PerfLog perf_;
    std::vector<std::string> warnings_;
    int sdlHandler_ = 0;
    engine::Platform* platform_ = nullptr;
};

}  // namespace app
