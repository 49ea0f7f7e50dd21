/*
 * Turns script text into checked, time-ordered events and plays them into a sink frame by frame.
 * Parsing has two passes: the JSON reader, with a callback that tracks its position for error
 * messages, then field checks that stop at the first problem. ScriptPlayer::Feed walks the
 * resulting list with one cursor and stops at the first event not yet due, so it relies on the
 * order that parsing enforces. Touches aimed at a node name get their position through
 * ScriptClicks, whose functions are kept per engine. ScriptEventToJson goes the other way and
 * writes an event with the keys that ParseEvent reads.
 */
#include "engine/automation/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

// A number within [lo, hi]: also refuses what would not fit the float it is stored in.
bool ReadNumber(const Json& e, const char* key, float& out, std::string& problem, double lo, double hi) {
    if (!e.contains(key)) {
        problem = std::string("missing \"") + key + "\"";
        return false;
    }
    if (!e[key].is_number()) {
        problem = std::string("\"") + key + "\" must be a number";
        return false;
    }
    double v = e[key].get<double>();
    // The test is negated as a whole so that a NaN, which fails both comparisons, is refused too.
    // It runs on the double, before the narrowing to float.
    if (!(v >= lo && v <= hi)) {
        problem = std::string("\"") + key + "\" must lie in " + Json(lo).dump() + ".." + Json(hi).dump();
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// The range is symmetric because x and y can also be offsets from a widget's centre: -300 passes,
// 2000000 does not.
bool ReadCoordinate(const Json& e, const char* key, float& out, std::string& problem) {
    return ReadNumber(e, key, out, problem, -kMaxPointerCoordinate, kMaxPointerCoordinate);
}

bool ReadBool(const Json& e, const char* key, bool& out, std::string& problem) {
    if (!e.contains(key) || !e[key].is_boolean()) {
        problem = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = e[key].get<bool>();
    return true;
}

// A whole number in [0, limit); 2^32 must not wrap to 0 on the way.
bool ReadIndex(const Json& v, uint64_t limit, uint64_t& out) {
    // A number written as 1.0 is a float to the library and is refused here, even though its value
    // is whole.
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        out = v.get<uint64_t>();
    } else {
        // Only values held as signed reach this branch. The sign must be tested before the cast,
        // which would turn -1 into 2^64 - 1.
        int64_t i = v.get<int64_t>();
        if (i < 0) return false;
        out = static_cast<uint64_t>(i);
    }
    return out < limit;
}

// Used only to pick the better message in OnlyKeys. A new event kind needs an entry here, a branch
// in ParseEvent and cases in ScriptEventToJson and ScriptPlayer::Feed.
const char* const kKinds[] = {"key", "pad", "stick", "touch", "mouse", "click"};

// Keys each kind of event may carry besides its time.
bool OnlyKeys(const Json& e, std::initializer_list<const char*> allowed, std::string& problem) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        // The time keys pass for every kind, because ParseEvent has already checked that exactly
        // one of them is present.
        if (k == "t" || k == "frame") continue;
        bool ok = false;
        for (const char* a : allowed) ok = ok || k == a;
        if (!ok) {
            // The general message is replaced when the stray key is itself a kind: {"t": 1, "key":
            // "d", "down": true, "click": "Jump"} reports a second event kind, not an unknown key.
            problem = "unknown key " + Quoted(k);
            for (const char* kind : kKinds)
                if (k == kind) problem = "more than one event kind (" + Quoted(k) + " too)";
            return false;
        }
    }
    return true;
}

// Fills ev and returns true, or returns false with the reason in problem. The time is read first,
// then the first kind key found, in the order of the branches below, decides which other keys are
// allowed. ev may be partly filled after a failure, so the caller must drop it.
bool ParseEvent(const Json& e, const ScriptVocabulary& vocab, ScriptEvent& ev, std::string& problem) {
    if (!e.is_object()) {
        problem = "an event must be an object";
        return false;
    }
    if (e.contains("t")) {
        const Json& t = e["t"];
        if (!t.is_number() || !(t.get<double>() >= 0)) {
            problem = "\"t\" must be a number of seconds, 0 or more";
            return false;
        }
        ev.t = t.get<double>();
    }
    if (e.contains("frame")) {
        uint64_t frame = 0;
        if (!ReadIndex(e["frame"], static_cast<uint64_t>(INT64_MAX), frame)) {
            problem = "\"frame\" must be a whole number, 0 or more";
            return false;
        }
        ev.frame = static_cast<int64_t>(frame);
    }
    // Equal means both or neither were given. Later code depends on this: it reads frame without a
    // test whenever t is unset.
    if (ev.t.has_value() == ev.frame.has_value()) {
        problem = "needs exactly one of \"t\" and \"frame\"";
        return false;
    }
    // Callers must know that the key exists, since the library does not allow operator[] on a
    // const object with a missing key.
    auto control = [&](const char* key) -> bool {
        if (!e[key].is_string()) {
            problem = std::string("\"") + key + "\" must be a control name";
            return false;
        }
        ev.control = e[key].get<std::string>();
        return true;
    };
    auto known = [&](const std::function<bool(const std::string&)>& test, const char* what) {
        // A check that the vocabulary leaves unset accepts any name.
        if (test && !test(ev.control)) {
            problem = std::string("unknown ") + what + " \"" + ev.control + "\"";
            return false;
        }
        return true;
    };
    // False has two meanings here: no unplugging was asked for, or the value was not a bool. Only
    // the second sets problem, so callers must look at problem before they go on with a normal
    // event.
    auto unplug = [&]() -> bool {
        if (!e.contains("unplug")) return false;
        bool yes = false;
        return ReadBool(e, "unplug", yes, problem) && yes;
    };
    if (e.contains("key")) {
        ev.kind = ScriptEventKind::Key;
        return OnlyKeys(e, {"key", "down"}, problem) && control("key") && known(vocab.isKey, "key") &&
               ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("pad")) {
        if (!control("pad") || !known(vocab.isPadButton, "gamepad button")) return false;
        if (unplug()) {
            ev.kind = ScriptEventKind::PadUnplug;
            // The control name stays in ev although the sink's PadUnplug takes none;
            // ScriptEventToJson uses it to choose between "pad" and "stick".
            return OnlyKeys(e, {"pad", "unplug"}, problem);
        }
        ev.kind = ScriptEventKind::PadButton;
        // A malformed "unplug" has left its message in problem and must fail here. An "unplug" of
        // false is allowed and leaves an ordinary button event, which still needs "down".
        return problem.empty() && OnlyKeys(e, {"pad", "down", "unplug"}, problem) &&
               ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("stick")) {
        if (!control("stick") || !known(vocab.isStick, "stick")) return false;
        if (unplug()) {
            ev.kind = ScriptEventKind::PadUnplug;
            return OnlyKeys(e, {"stick", "unplug"}, problem);
        }
        ev.kind = ScriptEventKind::Stick;
        if (!problem.empty() || !OnlyKeys(e, {"stick", "x", "y", "unplug"}, problem)) return false;
        if (!ReadNumber(e, "x", ev.x, problem, -1, 1) || !ReadNumber(e, "y", ev.y, problem, -1, 1)) {
            // A range error on one axis is reworded to name both: x = 1.5 gives the joint message,
            // while a missing "y" keeps its own.
            if (problem.find("must lie") != std::string::npos)
                problem = "stick \"x\" and \"y\" must lie in -1..1";
            return false;
        }
        return true;
    }
    if (e.contains("touch")) {
        ev.kind = ScriptEventKind::Touch;
        if (!OnlyKeys(e, {"touch", "phase", "x", "y", "on"}, problem)) return false;
        uint64_t finger = 0;
        // The limit is clamped at 0 before the cast, because a negative finger count would become
        // a huge unsigned limit and let every number through. With 10 fingers, 0 to 9 pass.
        if (!ReadIndex(e["touch"], static_cast<uint64_t>(std::max(vocab.fingers, 0)), finger)) {
            problem = "\"touch\" must be a finger number, 0 to " + std::to_string(vocab.fingers - 1);
            return false;
        }
        ev.finger = static_cast<int>(finger);
        if (!e.contains("phase") || !e["phase"].is_string()) {
            problem = "a touch needs a \"phase\"";
            return false;
        }
        ev.phase = e["phase"].get<std::string>();
        bool knownPhase = vocab.isTouchPhase
                              ? vocab.isTouchPhase(ev.phase)
                              : ev.phase == "began" || ev.phase == "moved" || ev.phase == "stationary" ||
                                    ev.phase == "ended" || ev.phase == "canceled";
        if (!knownPhase) {
            problem = "unknown touch phase \"" + ev.phase + "\"";
            return false;
        }
        if (e.contains("on")) {
            if (!control("on")) return false;
            // An empty control is how ScriptPlayer::Feed and ScriptEventToJson recognize a touch
            // at plain screen coordinates, so an empty node name would silently change what x and
            // y mean.
            if (ev.control.empty()) {
                problem = "\"on\" needs a node name";
                return false;
            }
            // An offset from the widget's centre, none by default.
            return (!e.contains("x") || ReadCoordinate(e, "x", ev.x, problem)) &&
                   (!e.contains("y") || ReadCoordinate(e, "y", ev.y, problem));
        }
        return ReadCoordinate(e, "x", ev.x, problem) && ReadCoordinate(e, "y", ev.y, problem);
    }
    if (e.contains("mouse")) {
        if (!control("mouse")) return false;
        // "move" is tested before the vocabulary is asked, so it is reserved and can't serve as a
        // button name.
        if (ev.control == "move") {
            ev.kind = ScriptEventKind::MouseMove;
            return OnlyKeys(e, {"mouse", "x", "y"}, problem) && ReadCoordinate(e, "x", ev.x, problem) &&
                   ReadCoordinate(e, "y", ev.y, problem);
        }
        ev.kind = ScriptEventKind::MouseButton;
        if (!OnlyKeys(e, {"mouse", "down", "x", "y"}, problem) ||
            !known(vocab.isMouseButton, "mouse button") || !ReadBool(e, "down", ev.down, problem))
            return false;
        // A button event may leave out its position, but giving one coordinate makes the other
        // required; ReadCoordinate reports the missing one.
        if (e.contains("x") || e.contains("y"))
            return ReadCoordinate(e, "x", ev.x, problem) && ReadCoordinate(e, "y", ev.y, problem);
        return true;
    }
    if (e.contains("click")) {
        ev.kind = ScriptEventKind::Click;
        if (!OnlyKeys(e, {"click"}, problem) || !control("click")) return false;
        if (ev.control.empty()) {
            problem = "\"click\" needs a node name";
            return false;
        }
        return true;
    }
    problem = "no event kind (key, pad, stick, touch, mouse or click)";
    // Names the first key that is not a time, which is often the misspelt kind: {"t": 1, "clik":
    // "Jump"} adds unknown key "clik".
    for (auto it = e.begin(); it != e.end(); ++it)
        if (it.key() != "t" && it.key() != "frame") {
            problem += "; unknown key " + Quoted(it.key());
            break;
        }
    return false;
}

// The library's message without its "[json.exception.xxx.nnn] " tag.
std::string Reason(const Json::exception& ex) {
    std::string what = ex.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        auto end = what.find("] ");
        if (end != std::string::npos) what = what.substr(end + 2);
    }
    return what;
}

// Where the parser is when it gives up: which event or frame time it was reading.
struct ParsePlace {
    std::string topKey;
    long done = 0;      // elements of that list read so far
    bool open = false;  // an object or list element is being read
    std::string Describe() const {
        if (!inList) return "";
        // done already counts an element that is still open. A failure inside the third event has
        // done = 3 and open set, giving index 2; a failure after that event closed gives 3, the
        // element expected next.
        std::string index = std::to_string(open ? done - 1 : done);
        if (topKey == "events") return "event " + index + ": ";
        if (topKey == "frameTimes") return "frame time " + index + ": ";
        return "";
    }
    // True only between the start and end of a list that is the direct value of a top-level key;
    // outside one, Describe adds nothing.
    bool inList = false;
};

}  // namespace

std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& fileName,
                                            const ScriptVocabulary& vocab, float frameTime,
                                            std::string& error) {
    // The JSON reader stops at a NUL byte, which would quietly drop the rest of the file.
    if (auto nul = text.find('\0'); nul != std::string::npos) {
        error = fileName + ": a NUL byte at offset " + std::to_string(nul) + " (not a text file)";
        return std::nullopt;
    }
    // Runs on the raw text before the library parses it. An empty result means the depth is
    // accepted; otherwise it is the message.
    if (std::string deep = CheckJsonDepth(text); !deep.empty()) {
        error = fileName + ": " + deep;
        return std::nullopt;
    }
    Json doc;
    ParsePlace place;
    try {
        using Event = Json::parse_event_t;
        // The callback only keeps place up to date and returns true throughout, so nothing is left
        // out of the document. Depth 1 covers the top-level keys and their lists, depth 2 the
        // elements of those lists; deeper keys, such as those within an event, are ignored.
        doc = Json::parse(text, [&place](int depth, Event event, Json& parsed) {
            if (depth == 1 && event == Event::key) {
                // A fresh ParsePlace also resets the count and both flags, so positions from the
                // previous list do not leak into the next.
                place = ParsePlace{parsed.get<std::string>()};
            } else if (depth == 1 && event == Event::array_start) {
                place.inList = true;
            } else if (depth == 1 && event == Event::array_end) {
                place.inList = false;
            } else if (depth == 2 && (event == Event::object_start || event == Event::array_start)) {
                ++place.done;
                place.open = true;
            } else if (depth == 2 && (event == Event::object_end || event == Event::array_end)) {
                place.open = false;
            } else if (depth == 2 && event == Event::value) {
                ++place.done;
            }
            return true;
        });
    } catch (const Json::parse_error& ex) {
        // parse_error derives from Json::exception, so this handler must stay ahead of the general
        // one. The general one takes the other library errors, such as a number too large for a
        // double.
        error = fileName + ": " + place.Describe() + "not valid JSON (" + Reason(ex) + ")";
        return std::nullopt;
    } catch (const Json::exception& ex) {
        error = fileName + ": " + place.Describe() + Reason(ex);
        return std::nullopt;
    }
    try {
        // The object test comes first because asking an iterator for its key throws on anything
        // but an object. Other documents fall through to the "events" check below.
        if (doc.is_object())
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "events" && it.key() != "seed" && it.key() != "dt" &&
                    it.key() != "frameTimes") {
                    error =
                        fileName + ": unknown key " + Quoted(it.key()) +
                        " (a script has \"events\", a recording also \"seed\", \"dt\" and \"frameTimes\")";
                    return std::nullopt;
                }
        if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
            error = fileName + ": expected an object with an \"events\" list";
            return std::nullopt;
        }
        InputScript script;
        if (doc.contains("seed")) {
            // Negative and fractional numbers are refused, and the full unsigned 64-bit range is
            // kept without passing through a double.
            if (!doc["seed"].is_number_unsigned()) {
                error = fileName + ": \"seed\" must be a whole number, 0 or more";
                return std::nullopt;
            }
            script.seed = doc["seed"].get<uint64_t>();
        }
        if (doc.contains("dt")) {
            const Json& dt = doc["dt"];
            if (!dt.is_number() ||
                !(dt.get<double>() >= kMinFrameTime && dt.get<double>() <= kMaxFrameTime)) {
                error = fileName + ": \"dt\" must be a frame time of 0.0001 to 1/3 seconds";
                return std::nullopt;
            }
            script.dt = dt.get<float>();
        }
        if (doc.contains("frameTimes")) {
            const Json& times = doc["frameTimes"];
            if (!times.is_array()) {
                error = fileName + ": \"frameTimes\" must be a list of seconds";
                return std::nullopt;
            }
            for (size_t i = 0; i < times.size(); ++i) {
                const Json& v = times[i];
                // Zero is accepted here, unlike in "dt"; the upper limit is the same.
                if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxFrameTime)) {
                    error = fileName + ": frame time " + std::to_string(i) + ": must be 0 to 1/3 seconds";
                    return std::nullopt;
                }
                script.frameTimes.push_back(v.get<float>());
            }
        }
        // The script's own "dt" wins over the caller's frame time. It puts events given by frame
        // and events given by seconds on one time line for the order check.
        float dt = script.dt.value_or(frameTime);
        double lastDue = -1;
        const Json& events = doc["events"];
        for (size_t i = 0; i < events.size(); ++i) {
            ScriptEvent ev;
            std::string problem;
            if (!ParseEvent(events[i], vocab, ev, problem)) {
                error = fileName + ": event " + std::to_string(i) + ": " + problem;
                return std::nullopt;
            }
            // With dt at 0.01, frame 400 counts as 4 seconds, so a following event at t = 3.5 is
            // refused and one at t = 4.5 is accepted.
            double due = ev.t ? *ev.t : static_cast<double>(*ev.frame) * dt;
            // Events due at the same time are fine and keep their order in the list. The small
            // slack absorbs rounding, and lastDue starts at -1 so that the first event passes.
            if (due + 1e-9 < lastDue) {
                error = fileName + ": event " + std::to_string(i) +
                        ": out of order (it comes before the event ahead of it)";
                return std::nullopt;
            }
            lastDue = due;
            script.events.push_back(std::move(ev));
        }
        return script;
    } catch (const Json::exception& ex) {
        error = fileName + ": " + Reason(ex);
        return std::nullopt;
    }
}

std::optional<InputScript> LoadInputScript(const std::string& path, const ScriptVocabulary& vocab,
                                           float frameTime, std::string& error) {
    // Binary mode leaves the bytes as they are, so the offset reported for a NUL byte matches the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseInputScript(ss.str(), path, vocab, frameTime, error);
}

// Writes only the keys that ParseEvent allows for the kind, since it refuses others. The recorder
// depends on this to produce scripts that load again.
std::string ScriptEventToJson(const ScriptEvent& e) {
    Json j;
    if (e.t) j["t"] = *e.t;
    if (e.frame) j["frame"] = *e.frame;
    switch (e.kind) {
        case ScriptEventKind::Key:
            j["key"] = e.control;
            j["down"] = e.down;
            break;
        case ScriptEventKind::PadButton:
            j["pad"] = e.control;
            j["down"] = e.down;
            break;
        case ScriptEventKind::Stick:
            j["stick"] = e.control;
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEventKind::Touch:
            j["touch"] = e.finger;
            j["phase"] = e.phase;
            // With "on" present, the x and y written below are offsets from the widget's centre;
            // without it they are screen positions.
            if (!e.control.empty()) j["on"] = e.control;
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEventKind::MouseButton:
            j["mouse"] = e.control;
            j["down"] = e.down;
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEventKind::MouseMove:
            j["mouse"] = "move";
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEventKind::Click:
            j["click"] = e.control;
            break;
        case ScriptEventKind::PadUnplug:
            // ParseEvent checks the name against the stick names or the button names depending on
            // the key, so the key must fit the name: "leftStick" goes under "stick", "buttonEast"
            // under "pad".
            j[e.control.ends_with("Stick") ? "stick" : "pad"] = e.control;
            j["unplug"] = true;
            break;
    }
    return j.dump();
}

namespace {
// The current engine's handler; none without an engine.
struct ClickHandlerState {
    std::function<bool(const std::string&)> handler;
    std::function<bool(const std::string&, float&, float&)> locator;
};
// Null without a current engine; the setters then do nothing, and Click and Locate return false.
ClickHandlerState* ClickState() {
    Engine* e = Engine::Current();
    return e ? &e->State<ClickHandlerState>() : nullptr;
}
std::function<bool(const std::string&)>* ClickHandler() {
    auto* s = ClickState();
    return s ? &s->handler : nullptr;
}
}  // namespace

void ScriptClicks::SetHandler(std::function<bool(const std::string&)> handler) {
    if (auto* h = ClickHandler()) *h = std::move(handler);
}

bool ScriptClicks::Click(const std::string& nodeName) {
    auto* h = ClickHandler();
    // The middle test matters because calling an empty std::function throws. Setting an empty
    // handler therefore works as unregistering.
    return h && *h && (*h)(nodeName);
}

void ScriptClicks::SetLocator(std::function<bool(const std::string&, float&, float&)> locator) {
    if (auto* s = ClickState()) s->locator = std::move(locator);
}

// x and y are left untouched when there is no engine or no locator, so they count only when this
// returns true.
bool ScriptClicks::Locate(const std::string& nodeName, float& x, float& y) {
    auto* s = ClickState();
    return s && s->locator && s->locator(nodeName, x, y);
}

// Plays every event that has come due since the last call, in list order, so a long frame catches
// up in one call. It stops at the first event not yet due without looking past it.
void ScriptPlayer::Feed(int64_t framesDone, double elapsed) {
    constexpr double kEps = 1e-6;
    while (next_ < script_.events.size()) {
        const ScriptEvent& e = script_.events[next_];
        // The tolerance keeps rounding in the summed time from delaying an event by a frame: at
        // 0.4999995 seconds an event at 0.5 plays, at 0.49 it waits. Frame counts are whole and
        // need none.
        bool due = e.t ? elapsed + kEps >= *e.t : framesDone >= *e.frame;
        if (!due) break;
        // Advancing before the dispatch hands over each event once; a touch or click whose widget
        // is not found is not tried again on the next frame.
        ++next_;
        switch (e.kind) {
            case ScriptEventKind::Key:
                sink_.Key(e.control, e.down);
                break;
            case ScriptEventKind::PadButton:
                sink_.PadButton(e.control, e.down);
                break;
            case ScriptEventKind::Stick:
                sink_.Stick(e.control, e.x, e.y);
                break;
            case ScriptEventKind::PadUnplug:
                sink_.PadUnplug();
                break;
            case ScriptEventKind::Touch: {
                if (e.control.empty()) {
                    sink_.Touch(e.finger, e.phase, e.x, e.y);
                    break;
                }
                float x = 0, y = 0;
                // The widget is looked up anew for each touch event, so a later phase follows a
                // widget that has moved. A centre of (200, 900) with an offset of (300, 0) touches
                // (500, 900).
                if (ScriptClicks::Locate(e.control, x, y))
                    sink_.Touch(e.finger, e.phase, x + e.x, y + e.y);
                else
                    Log::Warning("Input script: no active control named '{}' to touch", e.control);
                break;
            }
            case ScriptEventKind::MouseButton:
                sink_.MouseButton(e.control, e.down, e.x, e.y);
                break;
            case ScriptEventKind::MouseMove:
                sink_.MouseMove(e.x, e.y);
                break;
            case ScriptEventKind::Click:
                if (!sink_.Click(e.control))
                    Log::Warning("Input script: no active control named '{}' to click", e.control);
                break;
        }
    }
}

}  // namespace engine
