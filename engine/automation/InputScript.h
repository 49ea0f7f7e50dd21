#pragma once
// Input scripts: timed device events that drive the virtual devices of a run. The format is stable;
// new keys may be added, existing ones never change meaning.
//
//   {"events": [
//     {"t": 0.5, "key": "d", "down": true},
//     {"t": 1.0, "pad": "buttonWest", "down": true},
//     {"t": 1.0, "stick": "leftStick", "x": 1.0, "y": 0.0},
//     {"t": 2.0, "touch": 1, "phase": "began", "x": 100, "y": 900},
//     {"t": 2.2, "touch": 2, "phase": "began", "on": "Jump"},
//     {"t": 2.3, "touch": 2, "phase": "moved", "on": "Jump", "x": 300, "y": 0},
//     {"t": 2.5, "mouse": "leftButton", "down": true, "x": 10, "y": 10},
//     {"t": 2.6, "mouse": "move", "x": 50, "y": 60},
//     {"frame": 400, "click": "TeachMode"},
//     {"t": 3.0, "pad": "buttonEast", "unplug": true}]}
//
// A touch with "on" lands on the screen centre of the active widget of that node name, found when
// the event plays (as "click" finds it); its "x" and "y" (default 0) are then an offset from that
// centre in screen pixels. A touch on a widget that is not there is dropped with a warning.
//
// A pad or stick event with "unplug": true (and no "down", "x" or "y") pulls the virtual gamepad
// out: everything held on it is let go; the next pad or stick event plugs it back in.
//
// A recording adds a header: "seed" and "dt" (headless frame time), "frameTimes" (the real frame
// times of a window run, so that a replay steps through exactly the same frames) or "frames" (how
// many frames a headless run made), and "options": the settings of the run that shape what it
// simulates ({"scene": "EndlessModeScene", "size": "1920x1080", "touch": true, ...}), which the
// program that replays it reads.
//
// A key given twice in one object is an error: the reader would otherwise keep one without a word.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

enum class ScriptEventKind { Key, PadButton, Stick, Touch, MouseButton, MouseMove, Click, PadUnplug };

struct ScriptEvent {
    ScriptEventKind kind = ScriptEventKind::Key;
    std::optional<double> t;       // seconds of unscaled time since start
    std::optional<int64_t> frame;  // or: after this many frames
    std::string control;           // key, pad button, stick, mouse button or node name (click, touch "on")
    bool down = false;
    float x = 0, y = 0;
    int finger = 0;
    std::string phase;  // touch: began, moved, stationary, ended, canceled
};

// Frame times a run accepts (headless --dt and recordings): longer frames would be cut by the
// engine's cap, shorter ones make a run of a few seconds take millions of frames.
constexpr float kMinFrameTime = 1e-4f;
constexpr float kMaxFrameTime = 1.0f / 3.0f;
// Pointer and touch positions beyond this many pixels are refused: they are typing errors, and
// they would not survive a recording.
constexpr float kMaxPointerCoordinate = 1e6f;
// The longest run a script may plan for (as --seconds allows); later events are typing errors.
constexpr double kMaxScriptSeconds = 1e7;

// A setting of the recorded run: a switch, a number or a text.
using RecordedOption = std::variant<bool, double, std::string>;

struct InputScript {
    std::vector<ScriptEvent> events;
    std::optional<uint64_t> seed;
    std::optional<float> dt;
    std::vector<float> frameTimes;
    std::optional<int64_t> frames;                  // a headless recording's length
    std::map<std::string, RecordedOption> options;  // by name; empty for scripts and older recordings
};

// Which control names exist; the input system supplies these so scripts are checked before a run.
struct ScriptVocabulary {
    std::function<bool(const std::string&)> isKey;
    std::function<bool(const std::string&)> isPadButton;
    std::function<bool(const std::string&)> isStick;
    std::function<bool(const std::string&)> isMouseButton;
    int fingers = 10;                                      // touch fingers 0 .. fingers-1
    std::function<bool(const std::string&)> isTouchPhase;  // unset: the five phases above
};

// The control names of the engine's own devices.
ScriptVocabulary DeviceVocabulary();

// Parses and checks a script. On failure returns nullopt and sets `error` to
// "FILE: event INDEX: PROBLEM" (or "FILE: PROBLEM" for the whole file).
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& fileName,
                                            const ScriptVocabulary& vocabulary, float frameTime,
                                            std::string& error);
std::optional<InputScript> LoadInputScript(const std::string& path, const ScriptVocabulary& vocabulary,
                                           float frameTime, std::string& error);

std::string ScriptEventToJson(const ScriptEvent& e);  // one event as a JSON object text
// The whole script with its header, one event a line; ParseInputScript reads it back as it was.
std::string InputScriptToJson(const InputScript& script);

// Where script events go: the virtual devices and the UI's click-by-name.
class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    virtual void Key(const std::string& name, bool down) = 0;
    virtual void PadButton(const std::string& name, bool down) = 0;
    virtual void Stick(const std::string& name, float x, float y) = 0;
    virtual void PadUnplug() = 0;
    virtual void Touch(int finger, const std::string& phase, float x, float y) = 0;
    virtual void MouseButton(const std::string& name, bool down, float x, float y) = 0;
    virtual void MouseMove(float x, float y) = 0;
    // False when no active widget has that name (logged as a warning by the player).
    virtual bool Click(const std::string& nodeName) = 0;
};

// Clicks by node name go through the UI's pointer router, which registers itself here for its engine.
// The same router also tells where a widget is, for touches "on" it.
class ScriptClicks {
public:
    static void SetHandler(std::function<bool(const std::string& nodeName)> handler);
    static bool Click(const std::string& nodeName);  // false when no handler or no such control
    static void SetLocator(std::function<bool(const std::string& nodeName, float& x, float& y)> locator);
    static bool Locate(const std::string& nodeName, float& x, float& y);  // its screen centre
};

// Feeds due events to a sink at the start of every frame (before the input devices are read).
class ScriptPlayer {
public:
    ScriptPlayer(InputScript script, ScriptSink& sink) : script_(std::move(script)), sink_(sink) {}
    // Call at the start of a frame with the frames completed and the unscaled time elapsed so far.
    void Feed(int64_t framesDone, double elapsed);
    bool Finished() const { return next_ >= script_.events.size(); }
    const InputScript& Script() const { return script_; }

private:
    InputScript script_;
    ScriptSink& sink_;
    size_t next_ = 0;
};

}  // namespace engine
