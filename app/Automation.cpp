/*
 * Drives a run from a script, a recording or random presses, and writes recordings, traces and
 * timings of it. Prepare loads the script and merges a recording's settings into the options,
 * Attach installs the needed systems in the engine, EndOfRun writes the trace's last frame, and
 * Finish closes the outputs. Attach reads the options through a pointer that Prepare stores, so
 * Prepare comes first and the options must outlive this object. Scripted input passes through
 * DeviceSink, which sets the virtual devices and notes the event for a running recording; in a
 * window, real input is noted by an SDL handler and a touch observer.
 */
#include "app/Automation.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <type_traits>

#include "app/RandomInput.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Render.h"

namespace app {

namespace {

// Starts from Canceled so that the result is defined whatever the lookup does with a name it does
// not know.
engine::TouchPhase PhaseOf(const std::string& p) {
    engine::TouchPhase phase = engine::TouchPhase::Canceled;
    engine::TouchscreenDevice::PhaseFromName(p, phase);  // scripts are checked before they play
    return phase;
}

// A phase with an empty name is written as "canceled", so a recorded touch always carries a phase.
const char* PhaseName(engine::TouchPhase p) {
    const char* name = engine::TouchscreenDevice::PhaseName(p);
    return *name ? name : "canceled";
}

// Does nothing without an active recorder, so the callers need not ask whether a recording runs.
void Note(engine::ScriptEvent e) {
    if (auto* r = engine::Recorder::Active()) r->Note(std::move(e));
}

// The resident memory of this process, null where /proc cannot tell it.
nlohmann::json ResidentKiB() {
    // The line looks like "VmRSS:   12345 kB": six characters of label are cut, then std::stoll
    // skips the blanks and stops at the unit, giving 12345. If the file cannot be opened, the loop
    // never runs and null is returned.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return nullptr;
}

}  // namespace

// Each event is also recorded when a recording runs.
void DeviceSink::Key(const std::string& name, bool down) {
    engine::InputSystem::Get().Keyboard().SetKey(name, down);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::Key;
    e.control = name;
    e.down = down;
    Note(e);
}

void DeviceSink::PadButton(const std::string& name, bool down) {
    engine::InputSystem::Get().Gamepad().SetButton(name, down);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::PadButton;
    e.control = name;
    e.down = down;
    Note(e);
}

void DeviceSink::Stick(const std::string& name, float x, float y) {
    engine::InputSystem::Get().Gamepad().SetStick(name, x, y);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::Stick;
    e.control = name;
    e.x = x;
    e.y = y;
    Note(e);
}

void DeviceSink::PadUnplug() {
    engine::InputSystem::Get().Gamepad().Unplug();
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::PadUnplug;
    // Unplugging acts on the whole gamepad; this control name goes only into the recorded event.
    e.control = "leftStick";
    Note(e);
}

void DeviceSink::Touch(int finger, const std::string& phase, float x, float y) {
    // The device gets the phase as an enum, while the recording keeps the text as it was passed
    // in.
    engine::InputSystem::Get().Touchscreen().Touch(finger, PhaseOf(phase), x, y);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::Touch;
    e.finger = finger;
    e.phase = phase;
    e.x = x;
    e.y = y;
    Note(e);
}

void DeviceSink::MouseButton(const std::string& name, bool down, float x, float y) {
    auto& mouse = engine::InputSystem::Get().Mouse();
    // The position is set before the button, so the press or release happens at the given point
    // and not where the mouse was last.
    mouse.SetPosition(x, y);
    mouse.SetButton(name, down);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::MouseButton;
    e.control = name;
    e.down = down;
    e.x = x;
    e.y = y;
    Note(e);
}

void DeviceSink::MouseMove(float x, float y) {
    engine::InputSystem::Get().Mouse().SetPosition(x, y);
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::MouseMove;
    e.x = x;
    e.y = y;
    Note(e);
}

// Noted before the click acts, so whatever the click causes to be noted comes after it. A click
// that returns false is in the recording as well.
bool DeviceSink::Click(const std::string& nodeName) {
    engine::ScriptEvent e;
    e.kind = engine::ScriptEventKind::Click;
    e.control = nodeName;
    Note(e);
    return engine::ScriptClicks::Click(nodeName);
}

// Feeds the script at the start of every frame, ahead of the input pass.
class Automation::Driver : public engine::System {
public:
    explicit Driver(std::unique_ptr<engine::ScriptPlayer> player) : player_(std::move(player)) {}
    void OnPlatformEvents() override {
        if (!player_) return;
        auto& e = engine::Engine::Get();
        // Script frames count from 0 while the first engine frame has the count 1, hence the minus
        // one. The cast comes first so that a count of 0 would give -1 and not wrap around.
        player_->Feed(static_cast<int64_t>(e.time.frameCount) - 1, e.time.unscaledTime);
    }

private:
    std::unique_ptr<engine::ScriptPlayer> player_;
};

Automation::Automation() = default;
// Closes whatever is still open, with no place to report a failure: call Finish with a string
// first to learn of one. The recorder and the trace belong to the engine, so this object must be
// finished while the engine and the platform still exist.
Automation::~Automation() {
    Finish();
}

namespace {

// The shortest text that reads back as the same float ("0.01", not 0.009999999776).
std::string FormatNumber(float v) {
    char text[32];
    // Nine significant digits are enough for any float to read back exactly, so the loop always
    // ends with a faithful text. 1/120 stops at seven digits, as "0.008333334".
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// A recorded setting of the wrong kind, or one this build does not know, cannot be replayed.
template <class T>
bool RecordedAs(const std::string& path, const std::string& name, const engine::RecordedOption& value, T& out,
                std::string& error) {
    // The kind must match exactly, with no conversion: a recorded 1 is not accepted for true. out
    // is written only on success.
    if (const T* v = std::get_if<T>(&value)) {
        out = *v;
        return true;
    }
    const char* kind = std::is_same_v<T, bool>     ? "true or false"
                       : std::is_same_v<T, double> ? "a number"
                                                   : "a text";
    error = path + ": \"options\": \"" + name + "\" must be " + kind;
    return false;
}

// The recording's settings over the command line's: those given on both must agree.
bool ApplyRecording(const std::string& path, const engine::InputScript& script, AppOptions& o,
                    std::string& error) {
    // Always returns false, so a caller can report and leave in one statement. With a seed of 5
    // typed and 7 recorded the message begins "--seed 5 conflicts with the recording"; flags pass
    // an empty value and show the name alone.
    auto conflict = [&](const std::string& option, const std::string& given, const std::string& recorded) {
        error = option + (given.empty() ? "" : " " + given) + " conflicts with the recording " + path +
                ", made " + recorded + ": a replay runs as it was recorded (leave " + option + " out)";
        return false;
    };
    // The seed and dt of the script are read without a test because Prepare refuses a recording
    // that lacks either. The seed is optional in AppOptions, so its presence shows that it was
    // given; dt has a default, so Given is asked instead.
    if (o.seed && *o.seed != *script.seed)
        return conflict("--seed", std::to_string(*o.seed), "with the seed " + std::to_string(*script.seed));
    if (o.Given("--dt") && o.dt != *script.dt)
        return conflict("--dt", FormatNumber(o.dt), "with a frame time of " + FormatNumber(*script.dt));
    o.seed = script.seed;
    o.dt = *script.dt;
    // A negative count means no limit. Otherwise the smaller one wins: for a recording of 600
    // frames, --frames 100 stops at 100 and --frames 900 stops at 600.
    if (script.frames) o.frames = o.frames < 0 ? *script.frames : std::min<long>(o.frames, *script.frames);
    // The options change as the settings are read, so after a false return o may be half merged
    // and must not be used for a run.
    for (auto& [name, value] : script.options) {
        if (name == "scene") {
            std::string scene;
            if (!RecordedAs(path, name, value, scene, error)) return false;
            if (o.Given("--scene") && o.scene != scene) return conflict("--scene", o.scene, "in " + scene);
            o.scene = scene;
        } else if (name == "size") {
            std::string size;
            int w = 0, h = 0;
            if (!RecordedAs(path, name, value, size, error)) return false;
            if (!ParseSize(size, w, h)) {
                error = path + ": \"options\": \"size\" must be WxH, got '" + size + "'";
                return false;
            }
            if (o.sizeGiven && (o.width != w || o.height != h))
                return conflict("--size", Size(o.width, o.height), "at " + size);
            o.width = w;
            o.height = h;
            // From here on the recorded size counts as one that was asked for.
            o.sizeGiven = true;
        } else if (name == "touch" || name == "bot" || name == "debug") {
            bool on = false;
            if (!RecordedAs(path, name, value, on, error)) return false;
            // A reference, so the assignment below changes the option itself.
            bool& flag = name == "touch" ? o.touch : name == "bot" ? o.bot : o.debug;
            const char* what = name == "touch" ? "the touch panel"
                               : name == "bot" ? "the bot"
                                               : "the debugging keys";
            // Only one direction can conflict: the command line can switch a flag on but has no
            // way to say off. --bot against a recording without the bot is refused, while a
            // recording with the bot simply turns it on.
            if (flag && !on) return conflict("--" + name, "", std::string("without ") + what);
            flag = on;
        } else if (name == "botSkill") {
            double skill = 0;
            if (!RecordedAs(path, name, value, skill, error)) return false;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!(skill >= 0 && skill <= 1)) {
                error = path + ": \"options\": \"botSkill\" must lie in 0..1";
                return false;
            }
            // Compared as floats: SettingsToRecord widens the float to a double, and 0.1 as a
            // double differs from 0.1 as a float. Narrowing first makes equal skills compare
            // equal.
            if (o.Given("--bot-skill") && o.botSkill != static_cast<float>(skill))
                return conflict("--bot-skill", FormatNumber(o.botSkill),
                                "with the bot's skill at " + FormatNumber(static_cast<float>(skill)));
            o.botSkill = static_cast<float>(skill);
        } else {
            // An unknown setting stops the replay, since leaving it out could make the run differ
            // from the recorded one.
            error =
                path + ": \"options\": unknown setting \"" + name + "\" (a recording of another version?)";
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns true with nothing loaded when neither a script nor a replay is asked for. On success
// with a replay, o holds the recording's seed, frame time and settings, so the engine and the
// platform should be set up from o after this call.
bool Automation::Prepare(AppOptions& o, std::string& error) {
    options_ = &o;
    if (!o.input.empty() && !o.replay.empty()) {
        error = "--input and --replay cannot be used together";
        return false;
    }
    const std::string& path = o.replay.empty() ? o.input : o.replay;
    if (path.empty()) return true;
    // o.dt is still the command line's value here; for a replay ApplyRecording replaces it below.
    script_ = engine::LoadInputScript(path, engine::DeviceVocabulary(), o.dt, error);
    if (!script_) return false;
    if (!o.replay.empty()) {
        // Names the first of the two that is missing, so a plain script passed to --replay gets a
        // clear message.
        if (const char* missing = !script_->seed ? "seed" : !script_->dt ? "dt" : nullptr) {
            error = path + ": not a recording: it has no \"" + missing +
                    "\" (a recording has \"seed\" and \"dt\"); use --input to play a script";
            return false;
        }
        if (!ApplyRecording(path, *script_, o, error)) return false;
        // The check ParseCommandLine puts off for replays. It has to follow ApplyRecording, which
        // may have switched the bot on.
        if (o.Given("--bot-skill") && !o.bot) {
            error = script_->options.count("bot")
                        ? "--bot-skill needs --bot, and the recording " + path + " was made without the bot"
                        : "--bot-skill needs --bot (there is no bot to be skilled)";
            return false;
        }
    }
    const auto& times = script_->frameTimes;
    if (!o.replay.empty() && (!times.empty() || script_->frames)) {
        // A replay runs the recorded frames and no more: later events would be lost without a word.
        size_t frames = times.empty() ? static_cast<size_t>(*script_->frames) : times.size();
        // The start of the last frame at a fixed frame time: 3 frames of 0.5 s start at 0, 0.5 and
        // 1, so this gives 1. With no frames it is -1, which makes an event at time 0 late.
        double lastStart = frames > 0 ? static_cast<double>(frames - 1) * *script_->dt : -1;
        if (!times.empty()) {
            lastStart = 0;
            // Adds up all frame times but the last, since the last frame starts where the others
            // end: 0.1, 0.2 and 0.3 give 0.3.
            for (size_t i = 0; i + 1 < frames; ++i) lastStart += times[i];
        }
        size_t late = 0;
        // Frames count from 0, so with 3 recorded frames an event at frame 3 is late. Events
        // without a frame are judged by time, with a small margin for rounding in the sum.
        for (auto& e : script_->events)
            if (e.frame ? *e.frame >= static_cast<int64_t>(frames) : *e.t > lastStart + 1e-6) ++late;
        // Late events are only a warning; the replay still goes ahead.
        if (late > 0)
            warnings_.push_back(path + ": " + std::to_string(late) + " event(s) come after the last of its " +
                                std::to_string(frames) + " recorded frames and will not play");
    }
    return true;
}

// Empty for a script played with --input, even if its file holds frame times; only a replay is
// bound to them.
std::vector<float> Automation::FrameTimes() const {
    if (script_ && options_ && !options_->replay.empty()) return script_->frameTimes;
    return {};
}

// Asks whether the recording has the setting, not what it is: a recorded false fixes the touch
// controls as firmly as a recorded true. The value itself is in the options by then.
bool Automation::FixesTouch() const {
    return script_ && options_ && !options_->replay.empty() && script_->options.count("touch") > 0;
}

// The keys and kinds here must match those ApplyRecording accepts; a setting added on this side
// alone would make new recordings fail to replay as unknown. Touch and size are passed in because
// the run's real values can differ from the options.
std::map<std::string, engine::RecordedOption> Automation::SettingsToRecord(const AppOptions& o, bool touch,
                                                                           int width, int height) {
    std::map<std::string, engine::RecordedOption> settings = {{"scene", o.scene},
                                                              {"size", Size(width, height)},
                                                              {"touch", touch},
                                                              {"bot", o.bot},
                                                              {"debug", o.debug}};
    // Stored as a double because the reader accepts no other kind for it.
    if (o.bot) settings["botSkill"] = static_cast<double>(o.botSkill);
    return settings;
}

// Needs an earlier Prepare. On false, error says why, and the systems installed up to then stay in
// the engine.
bool Automation::Attach(engine::Engine& engine, engine::Platform& platform, uint64_t seed, float dt,
                        bool touch, std::string& error) {
    platform_ = &platform;
    // Held as a member because the script player and the random input work through it during the
    // run.
    sink_ = std::make_unique<DeviceSink>();
    if (script_)
        engine.Install(engine::SystemSlot::ScriptDriver,
                       std::make_unique<Driver>(std::make_unique<engine::ScriptPlayer>(*script_, *sink_)));
    // Uses the same slot as the script driver; ParseCommandLine refuses the two together.
    if (options_->randomInput)
        engine.Install(
            engine::SystemSlot::ScriptDriver,
            std::make_unique<RandomInput>(*options_->randomInput, *sink_, options_->width, options_->height));
    // The engine owns the recorder, and the pointer kept here serves to finish it later. The size
    // recorded is the platform's in pixels, not the one asked for.
    if (!options_->record.empty()) {
        recorder_ = engine.Install(
            engine::SystemSlot::Recorder,
            std::make_unique<engine::Recorder>(
                options_->record, seed, dt, !platform.Headless(),
                SettingsToRecord(*options_, touch, platform.PixelWidth(), platform.PixelHeight())));
        if (!recorder_->Ok()) {
            error = recorder_->Error();
            return false;
        }
        if (!platform.Headless()) {
            // Real devices: note what SDL reports, in order, in the frame it arrives.
            auto sticks = std::make_shared<std::array<float, 4>>();
            // SDL reports one axis at a time but a stick event needs both, so the last value of
            // each of the four axes is kept. The shared pointer lets that memory live exactly as
            // long as the handler and its copies.
            sdlHandler_ = platform.AddEventHandler([sticks](const SDL_Event& ev) {
                engine::ScriptEvent e;
                switch (ev.type) {
                    case SDL_KEYDOWN:
                    case SDL_KEYUP: {
                        // A held key repeats its down event; only the first press is a change of
                        // state.
                        if (ev.key.repeat) return;
                        auto name = engine::KeyboardDevice::NameOfScancode(ev.key.keysym.scancode);
                        if (name.empty()) return;
                        e.kind = engine::ScriptEventKind::Key;
                        e.control = std::string(name);
                        e.down = ev.type == SDL_KEYDOWN;
                        break;
                    }
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP: {
                        const char* name = engine::InputSystem::SdlMouseButtonName(ev.button.button);
                        // SDL also turns touches into mouse events. The touch observer below notes
                        // the finger, so taking these too would record one touch twice.
                        if (!name || ev.button.which == SDL_TOUCH_MOUSEID) return;
                        e.kind = engine::ScriptEventKind::MouseButton;
                        e.control = name;
                        e.down = ev.type == SDL_MOUSEBUTTONDOWN;
                        e.x = static_cast<float>(ev.button.x);
                        e.y = static_cast<float>(ev.button.y);
                        break;
                    }
                    case SDL_MOUSEMOTION:
                        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
                        e.kind = engine::ScriptEventKind::MouseMove;
                        e.x = static_cast<float>(ev.motion.x);
                        e.y = static_cast<float>(ev.motion.y);
                        break;
                    case SDL_CONTROLLERBUTTONDOWN:
                    case SDL_CONTROLLERBUTTONUP: {
                        const char* name = engine::InputSystem::SdlPadButtonName(ev.cbutton.button);
                        if (!name) return;
                        e.kind = engine::ScriptEventKind::PadButton;
                        e.control = name;
                        e.down = ev.type == SDL_CONTROLLERBUTTONDOWN;
                        break;
                    }
                    case SDL_CONTROLLERAXISMOTION: {
                        // The raw range is -32768 to 32767, so full deflection one way gives
                        // slightly less than -1 and is clamped.
                        float v = ev.caxis.value / 32767.0f;
                        v = v < -1 ? -1 : v > 1 ? 1 : v;
                        int axis = ev.caxis.axis;
                        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                            axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                            e.kind = engine::ScriptEventKind::PadButton;
                            e.control =
                                axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? "leftTrigger" : "rightTrigger";
                            // Triggers are recorded as buttons, down past half way: a raw 16384 is
                            // down, 16383 is up.
                            e.down = v > 0.5f;
                            break;
                        }
                        // The triggers are handled above, so this keeps any other axis from
                        // indexing past the four slots. SDL's vertical axes grow downwards and are
                        // stored negated, so that up is positive.
                        if (axis > SDL_CONTROLLER_AXIS_RIGHTY) return;
                        (*sticks)[axis] =
                            (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) ? -v
                                                                                                      : v;
                        // Axes 0 and 1 are the left stick, 2 and 3 the right. When axis 3 moves,
                        // the event takes its x from slot 2 as it last stood.
                        bool left = axis <= SDL_CONTROLLER_AXIS_LEFTY;
                        e.kind = engine::ScriptEventKind::Stick;
                        e.control = left ? "leftStick" : "rightStick";
                        e.x = (*sticks)[left ? 0 : 2];
                        e.y = (*sticks)[left ? 1 : 3];
                        break;
                    }
                    default:
                        return;
                }
                Note(std::move(e));
            });
            // Touches are taken from the input system rather than from SDL. The observer captures
            // nothing and goes through Note, so it is idle when no recorder is active.
            engine::InputSystem::Get().SetTouchObserver(
                [](int finger, engine::TouchPhase phase, float x, float y) {
                    engine::ScriptEvent e;
                    e.kind = engine::ScriptEventKind::Touch;
                    e.finger = finger;
                    e.phase = PhaseName(phase);
                    e.x = x;
                    e.y = y;
                    Note(std::move(e));
                });
        }
    }
    if (!options_->trace.empty()) {
        trace_ = engine.Install(engine::SystemSlot::Trace,
                                std::make_unique<engine::TraceWriter>(options_->trace, options_->traceEvery));
        if (!trace_->Ok()) {
            error = trace_->Error();
            return false;
        }
        // Kept out of the hash like the sounds below: memory use can differ between two runs that
        // are otherwise the same.
        if (options_->traceMemory) engine::Trace::AddSection("rssKiB", ResidentKiB, false);
        if (auto* audio = engine.GetSystem<engine::AudioSystem>()) {
            // Unhashed: the sounds follow from the state, and the hashes of earlier runs stay.
            audio->KeepStarted(true);
            engine::Trace::AddSection(
                "sounds",
                [audio]() -> nlohmann::json {
                    // A frame without new sounds yields null rather than an empty list.
                    auto started = audio->TakeStarted();
                    if (started.empty()) return nullptr;
                    nlohmann::json list = nlohmann::json::array();
                    for (auto& s : started) {
                        nlohmann::json one = {{"clip", s.clip}, {"volume", s.volume}};
                        if (s.bus == engine::AudioBus::Music) one["music"] = true;
                        list.push_back(std::move(one));
                    }
                    return list;
                },
                false);
        }
        // The hook keeps its own pointer to the writer, so it does not depend on this object or on
        // trace_, which Finish clears.
        engine::TraceWriter* writer = trace_;
        engine.AddEndOfFrameHook([writer] { writer->WriteFrame(); });
    }
    if (!options_->perf.empty() &&
        !perf_.Start(options_->perf, engine, engine.GetSystem<engine::RenderSystem>(), error))
        return false;
    return true;
}

// Has to come before Finish, which clears trace_ and would turn this into a call without effect.
void Automation::EndOfRun() {
    if (trace_) trace_->WriteLastFrame();
}

// Carries on after a failure so that one bad file does not leave the others open. The reasons are
// added to *error, one per line; without a string they are dropped, but the result is still false.
bool Automation::Finish(std::string* error) {
    bool ok = true;
    auto fail = [&](const std::string& why) {
        ok = false;
        if (error) *error += (error->empty() ? "" : "\n") + why;
    };
    if (recorder_) {
        if (!recorder_->Finish()) fail(recorder_->Error());
        // Cleared so that a second call, such as the one from the destructor, does not finish the
        // recorder again.
        recorder_ = nullptr;
    }
    if (trace_) {
        if (!trace_->Finish()) fail(trace_->Error());
        trace_ = nullptr;
    }
    if (std::string why; !perf_.Finish(why)) fail(why);
    // Zero stands for no handler, as in a headless run or one without a recording. It is reset
    // afterwards so that the handler is removed once.
    if (platform_ && sdlHandler_) platform_->RemoveEventHandler(sdlHandler_);
    sdlHandler_ = 0;
    return ok;
}

}  // namespace app
