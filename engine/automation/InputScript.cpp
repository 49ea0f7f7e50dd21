/*
 * Reads, checks, writes and replays scripts of timed input events kept as JSON. ParseInputScript
 * runs a ScriptReader over the text; the reader passes each finished event to ParseEvent and
 * gathers the other top-level entries for ReadHeader, after which the order of the events is
 * checked. InputScriptToJson writes the same form back. ScriptPlayer::Feed relies on that order:
 * it walks the events with one index and stops at the first not yet due. Touches aimed at a named
 * node are placed through ScriptClicks, whose callbacks are kept in the current engine's state.
 */
#include "engine/automation/InputScript.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Does no escaping, so it suits messages and the fixed field names that InputScriptToJson writes,
// not arbitrary text going into JSON.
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
    // Compared as a double, before the narrowing below, and negated so that a NaN fails as well.
    if (!(v >= lo && v <= hi)) {
        problem = std::string("\"") + key + "\" must lie in " + Json(lo).dump() + ".." + Json(hi).dump();
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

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
    // A number written as 2.0 is a float to the library and is refused, as is an integer too long
    // for 64 bits, which the library also reads as a float.
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
        out = v.get<uint64_t>();
    } else {
        // Signed storage may hold a negative number, which the cast below would turn into a huge
        // index.
        int64_t i = v.get<int64_t>();
        if (i < 0) return false;
        out = static_cast<uint64_t>(i);
    }
    return out < limit;
}

const char* const kKinds[] = {"key", "pad", "stick", "touch", "mouse", "click"};

// Keys each kind of event may carry besides its time.
bool OnlyKeys(const Json& e, std::initializer_list<const char*> allowed, std::string& problem) {
    // The time keys pass here because ParseEvent has already checked them. A key that is itself an
    // event kind gets a clearer message: with "key" and "click" in one event, the answer is that
    // "click" is a second kind, not that it is unknown.
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (k == "t" || k == "frame") continue;
        bool ok = false;
        for (const char* a : allowed) ok = ok || k == a;
        if (!ok) {
            problem = "unknown key " + Quoted(k);
            for (const char* kind : kKinds)
                if (k == kind) problem = "more than one event kind (" + Quoted(k) + " too)";
            return false;
        }
    }
    return true;
}

// Fills `ev` from one event object. The kind is the first of key, pad, stick, touch, mouse and
// click that is present, and OnlyKeys then refuses the keys that do not belong to it. On false
// `problem` holds the reason and `ev` may be half filled, so the caller must drop it.
bool ParseEvent(const Json& e, const ScriptVocabulary& vocab, ScriptEvent& ev, std::string& problem) {
    if (!e.is_object()) {
        problem = "an event must be an object";
        return false;
    }
    if (e.contains("t")) {
        const Json& t = e["t"];
        if (!t.is_number() || !(t.get<double>() >= 0 && t.get<double>() <= kMaxScriptSeconds)) {
            problem = "\"t\" must be a number of seconds from 0 to 1e7";
            return false;
        }
        ev.t = t.get<double>();
    }
    if (e.contains("frame")) {
        uint64_t frame = 0;
        // The limit is exclusive and equals INT64_MAX, so the cast to a signed frame number below
        // cannot overflow.
        if (!ReadIndex(e["frame"], static_cast<uint64_t>(INT64_MAX), frame)) {
            problem = "\"frame\" must be a whole number, 0 or more";
            return false;
        }
        ev.frame = static_cast<int64_t>(frame);
    }
    // Equal means both are given or neither is; after this, code may take `frame` as set whenever
    // `t` is not, as the order check and Feed do.
    if (ev.t.has_value() == ev.frame.has_value()) {
        problem = "needs exactly one of \"t\" and \"frame\"";
        return false;
    }
    // The key must be present before this is called: operator[] on a const object may not be used
    // with a missing key.
    auto control = [&](const char* key) -> bool {
        if (!e[key].is_string()) {
            problem = std::string("\"") + key + "\" must be a control name";
            return false;
        }
        ev.control = e[key].get<std::string>();
        return true;
    };
    // A test the vocabulary leaves empty accepts any name.
    auto known = [&](const std::function<bool(const std::string&)>& test, const char* what) {
        if (test && !test(ev.control)) {
            problem = std::string("unknown ") + what + " \"" + ev.control + "\"";
            return false;
        }
        return true;
    };
    // Only "true" means anything: a press or a release leaves the key out.
    auto unplug = [&]() -> bool {
        // False has two meanings: no "unplug" key, with `problem` still empty, or a bad value,
        // with `problem` set. Callers therefore look at `problem` before they go on to read a
        // press or a stick position.
        if (!e.contains("unplug")) return false;
        bool yes = false;
        if (ReadBool(e, "unplug", yes, problem) && !yes)
            problem = "\"unplug\" can only be true (leave it out for a press or a release)";
        return yes;
    };
    if (e.contains("key")) {
        ev.kind = ScriptEventKind::Key;
        return OnlyKeys(e, {"key", "down"}, problem) && control("key") && known(vocab.isKey, "key") &&
               ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("pad")) {
        // The name is checked ahead of "unplug", so an unplug must name a known button too.
        if (!control("pad") || !known(vocab.isPadButton, "gamepad button")) return false;
        if (unplug()) {
            ev.kind = ScriptEventKind::PadUnplug;
            return OnlyKeys(e, {"pad", "unplug"}, problem);
        }
        ev.kind = ScriptEventKind::PadButton;
        return problem.empty() && OnlyKeys(e, {"pad", "down", "unplug"}, problem) &&
               ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("stick")) {
        if (!control("stick") || !known(vocab.isStick, "stick")) return false;
        if (unplug()) {
            ev.kind = ScriptEventKind::PadUnplug;
            return OnlyKeys(e, {"stick", "unplug"}, problem);
        }
        // The fields are read only if the unplug check left no problem behind; otherwise its
        // message would be overwritten by one about "x" or "y".
        ev.kind = ScriptEventKind::Stick;
        if (!problem.empty() || !OnlyKeys(e, {"stick", "x", "y", "unplug"}, problem)) return false;
        if (!ReadNumber(e, "x", ev.x, problem, -1, 1) || !ReadNumber(e, "y", ev.y, problem, -1, 1)) {
            // Replaces the range message, which names one axis, with one for the pair; a missing
            // or non-numeric axis keeps its own message.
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
        // A negative finger count becomes 0 and so refuses every finger; cast as it is, it would
        // become a huge limit.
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
        // Without a phase test in the vocabulary, the five names listed here are accepted.
        bool knownPhase = vocab.isTouchPhase
                              ? vocab.isTouchPhase(ev.phase)
                              : ev.phase == "began" || ev.phase == "moved" || ev.phase == "stationary" ||
                                    ev.phase == "ended" || ev.phase == "canceled";
        if (!knownPhase) {
            problem = "unknown touch phase \"" + ev.phase + "\"";
            return false;
        }
        // The node is not looked up here: Feed asks for its place when the event falls due, so a
        // name that matches nothing gives a warning during play, not an error on loading.
        if (e.contains("on")) {
            if (!control("on")) return false;
            if (ev.control.empty()) {
                problem = "\"on\" needs a node name";
                return false;
            }
            // An offset from the widget's centre, none by default.
            return (!e.contains("x") || ReadCoordinate(e, "x", ev.x, problem)) &&
                   (!e.contains("y") || ReadCoordinate(e, "y", ev.y, problem));
        }
        // Without a node there is nothing to measure from, so both coordinates are required.
        return ReadCoordinate(e, "x", ev.x, problem) && ReadCoordinate(e, "y", ev.y, problem);
    }
    if (e.contains("mouse")) {
        if (!control("mouse")) return false;
        // Taken before the button test, so "move" always means a pointer move, whatever the
        // vocabulary says of that name.
        if (ev.control == "move") {
            ev.kind = ScriptEventKind::MouseMove;
            return OnlyKeys(e, {"mouse", "x", "y"}, problem) && ReadCoordinate(e, "x", ev.x, problem) &&
                   ReadCoordinate(e, "y", ev.y, problem);
        }
        ev.kind = ScriptEventKind::MouseButton;
        if (!OnlyKeys(e, {"mouse", "down", "x", "y"}, problem) ||
            !known(vocab.isMouseButton, "mouse button") || !ReadBool(e, "down", ev.down, problem))
            return false;
        // The position is optional for a button but comes as a pair: "x" alone fails with a
        // missing "y". With neither, the event keeps its initial coordinates.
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
    // Names the first other key as well, which points at a misspelled kind: an event of "t" and
    // "clik" is told that "clik" is unknown.
    problem = "no event kind (key, pad, stick, touch, mouse or click)";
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

// Reads a script in one pass over its text. Each event is built as a small value of its own and
// checked as soon as it closes, so no tree of the whole file is held and nothing is read twice (a
// recording of hours of play has hundreds of thousands of events).
class ScriptReader {
public:
    // Keeps references, so the vocabulary and the script must outlive the reader. Events are added
    // to the script as they close, which means a failed read leaves it partly filled.
    ScriptReader(const ScriptVocabulary& vocab, InputScript& script) : vocab_(vocab), script_(script) {}

    bool null() { return Value(Json(nullptr), false); }
    bool boolean(bool v) { return Value(Json(v), false); }
    bool number_integer(Json::number_integer_t v) { return Value(Json(v), false); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(Json(v), false); }
    bool number_float(Json::number_float_t v, const std::string&) { return Value(Json(v), false); }
    bool string(std::string& v) { return Value(Json(std::move(v)), false); }
    bool binary(Json::binary_t&) { return Fail("not valid JSON (binary data)"); }
    bool start_object(std::size_t) {
        // Value runs before the depth is raised, so it sees the depth of the place that holds the
        // new container: 0 for the top object, 1 for a top-level entry, 2 for an event or a frame
        // time.
        bool ok = Value(Json::object(), true);
        ++depth_;
        return ok;
    }
    bool start_array(std::size_t) {
        bool ok = Value(Json::array(), true);
        ++depth_;
        return ok;
    }
    bool end_object() { return End(); }
    bool end_array() { return End(); }
    bool key(std::string& k) {
        // Something open means the key belongs to the value being built. Repeats are refused here
        // because Value would replace the earlier one without a word.
        if (!open_.empty()) {
            if (open_.back()->contains(k)) return Fail(Quoted(k) + " given twice");
            // One string is enough at any nesting: the value follows its key at once and finds its
            // slot before an inner object can bring another key.
            key_ = std::move(k);
            return true;
        }
        // The top level: the header and the lists.
        if (k != "events" && k != "seed" && k != "dt" && k != "frameTimes" && k != "frames" && k != "options")
            return Fail("unknown key " + Quoted(k) +
                        " (a script has \"events\", a recording also \"seed\", \"dt\", \"frameTimes\", "
                        "\"frames\" and \"options\")");
        // The set also tells SawEvents whether the list was given at all, even when it is empty.
        if (!topKeys_.insert(k).second) return Fail(Quoted(k) + " given twice");
        topKey_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception& ex) {
        // Syntax errors are the library's parse errors (ids 1xx); the rest are numbers out of range.
        bool syntax = ex.id >= 100 && ex.id < 200;
        return Fail(syntax ? "not valid JSON (" + Reason(ex) + ")" : Reason(ex));
    }

    const std::string& Problem() const { return problem_; }
    bool SawEvents() const { return topKeys_.count("events") > 0; }
    const Json& Header() const { return header_; }

private:
    enum class List { None, Events, FrameTimes };

    // The place being read, for messages: the event or frame time.
    std::string Place() const {
        // The index counts from 0. Inside an event it has already been counted, so one is taken
        // off: in the third event events_ is 3 and the message says "event 2". Between events the
        // count is already the index of the next one.
        if (list_ == List::Events) return "event " + std::to_string(inEvent_ ? events_ - 1 : events_) + ": ";
        if (list_ == List::FrameTimes)
            return "frame time " + std::to_string(script_.frameTimes.size()) + ": ";
        return "";
    }
    bool Fail(const std::string& problem) {
        // The first problem is kept, with the place where it arose. The false returned here
        // travels back through the callbacks and stops the parser.
        if (problem_.empty()) problem_ = Place() + problem;
        return false;
    }

    // A value begins (a scalar, or a list or object that `End` closes).
    bool Value(Json v, bool container) {
        // Sorts a value by where it stands: inside a value being built it is stored in its parent;
        // otherwise the depth tells the top object, a top-level entry, and an element of one of
        // the two lists apart.
        if (!open_.empty()) {
            Json* parent = open_.back();
            Json* slot = nullptr;
            if (parent->is_array()) {
                // Appending may move the array's elements, yet the pointers in open_ stay good:
                // the parent is the innermost open value, so none of its elements is open.
                parent->push_back(std::move(v));
                slot = &parent->back();
            } else {
                slot = &(*parent)[key_];
                *slot = std::move(v);
            }
            // Later values go into this slot until End closes it.
            if (container) open_.push_back(slot);
            return true;
        }
        if (depth_ == 0) {
            // The top object is not put on open_, which is how its keys reach the top-level branch
            // of `key`.
            if (!v.is_object()) return Fail("expected an object with an \"events\" list");
            return true;
        }
        if (depth_ == 1) {
            // The two long lists are not built either: only list_ is set, and their elements then
            // arrive one at a time at depth 2.
            if (topKey_ == "events") {
                if (!v.is_array()) return Fail("expected an object with an \"events\" list");
                list_ = List::Events;
                return true;
            }
            if (topKey_ == "frameTimes") {
                if (!v.is_array()) return Fail("\"frameTimes\" must be a list of seconds");
                list_ = List::FrameTimes;
                return true;
            }
            return Build(std::move(v), container);
        }
        if (list_ == List::FrameTimes) {
            // A nested list or object is not a number and fails here, so a frame time never opens
            // a container.
            if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxFrameTime))
                return Fail("must be 0 to 1/3 seconds");
            script_.frameTimes.push_back(v.get<float>());
            return true;
        }
        // Counted when it begins, so that a problem found inside the event carries its index. An
        // event that is a bare scalar also goes through Build, and ParseEvent refuses it.
        ++events_;
        inEvent_ = true;
        return Build(std::move(v), container);
    }

    // The first value of an event or a header entry: built whole, then taken.
    bool Build(Json v, bool container) {
        // The same member is used for one value after another. Its address does not change, so
        // open_ can point at it.
        built_ = std::move(v);
        if (container) {
            open_.push_back(&built_);
            return true;
        }
        return Take();
    }

    bool End() {
        // Lowered first, so that Take sees the depth at which the value began. An event opens at
        // depth 2, its contents lie at depth 3, and its end brings the depth back to 2; a header
        // object such as "options" comes back to 1.
        --depth_;
        if (!open_.empty()) {
            open_.pop_back();
            // An empty stack means the value's outermost container has just closed, so it is
            // complete and can be taken.
            return open_.empty() ? Take() : true;
        }
        if (depth_ == 1) list_ = List::None;  // the end of the events or the frame times
        return true;
    }

    bool Take() {
        // Depth 1 is a header entry, kept as JSON until ReadHeader checks it; anything deeper is
        // an event. Scalars come straight from Build with the depth unchanged, so the same test
        // serves them.
        if (depth_ == 1) {
            header_[topKey_] = std::move(built_);
            return true;
        }
        ScriptEvent ev;
        std::string problem;
        // On failure inEvent_ is still set, which makes Place name this event and not the next.
        if (!ParseEvent(built_, vocab_, ev, problem)) return Fail(problem);
        script_.events.push_back(std::move(ev));
        inEvent_ = false;
        return true;
    }

    const ScriptVocabulary& vocab_;
    InputScript& script_;
    int depth_ = 0;
    std::set<std::string> topKeys_;
    std::string topKey_;
    List list_ = List::None;
    long events_ = 0;  // events begun
    bool inEvent_ = false;
    Json header_ = Json::object();
    Json built_;
    std::vector<Json*> open_;  // the lists and objects open inside the value being built
    std::string key_;          // the key of the next value in the innermost open object
    std::string problem_;
};

// Runs once the whole text has been read, so the order of the entries in the file does not matter.
// Entries that are absent leave their fields unset.
bool ReadHeader(const Json& header, InputScript& script, std::string& problem) {
    if (header.contains("seed")) {
        // Takes the full unsigned 64-bit range, unlike "frames", which has to fit a signed number.
        if (!header["seed"].is_number_unsigned()) {
            problem = "\"seed\" must be a whole number, 0 or more";
            return false;
        }
        script.seed = header["seed"].get<uint64_t>();
    }
    if (header.contains("dt")) {
        const Json& dt = header["dt"];
        // The limits are tested on the double, before it is narrowed to a float.
        if (!dt.is_number() || !(dt.get<double>() >= kMinFrameTime && dt.get<double>() <= kMaxFrameTime)) {
            problem = "\"dt\" must be a frame time of 0.0001 to 1/3 seconds";
            return false;
        }
        script.dt = dt.get<float>();
    }
    if (header.contains("frames")) {
        uint64_t frames = 0;
        if (!ReadIndex(header["frames"], static_cast<uint64_t>(INT64_MAX), frames)) {
            problem = "\"frames\" must be a whole number, 0 or more";
            return false;
        }
        script.frames = static_cast<int64_t>(frames);
    }
    if (header.contains("options")) {
        const Json& options = header["options"];
        if (!options.is_object()) {
            problem = "\"options\" must be an object of settings";
            return false;
        }
        for (auto it = options.begin(); it != options.end(); ++it) {
            const Json& v = it.value();
            if (v.is_boolean()) {
                script.options[it.key()] = v.get<bool>();
            } else if (v.is_number()) {
                // Whole numbers become doubles too, so an option given as 3 is held as 3.0, and
                // integers beyond 2^53 may lose their last digits.
                script.options[it.key()] = v.get<double>();
            } else if (v.is_string()) {
                script.options[it.key()] = v.get<std::string>();
            } else {
                // Null, lists and objects end up here.
                problem = "\"options\": " + Quoted(it.key()) + " must be true, false, a number or a text";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Returns the script only if the text, each event, the header and the order of the events all
// pass; otherwise nothing, with `error` starting with the file name. `frameTime` is used for the
// order check when the header gives no "dt", and is not stored in the script.
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& fileName,
                                            const ScriptVocabulary& vocab, float frameTime,
                                            std::string& error) {
    // The JSON reader stops at a NUL byte, which would quietly drop the rest of the file.
    if (auto nul = text.find('\0'); nul != std::string::npos) {
        error = fileName + ": a NUL byte at offset " + std::to_string(nul) + " (not a text file)";
        return std::nullopt;
    }
    if (std::string deep = CheckJsonDepth(text); !deep.empty()) {
        error = fileName + ": " + deep;
        return std::nullopt;
    }
    InputScript script;
    ScriptReader reader(vocab, script);
    bool read = false;
    // Syntax errors come back as a false result through the reader's parse_error; this catches
    // what the library throws instead.
    try {
        read = Json::sax_parse(text, &reader);
    } catch (const Json::exception& ex) {
        error = fileName + ": " + Reason(ex);
        return std::nullopt;
    }
    if (!read) {
        error = fileName + ": " + (reader.Problem().empty() ? "not valid JSON" : reader.Problem());
        return std::nullopt;
    }
    // An empty list is accepted; only a script without the "events" key is refused.
    if (!reader.SawEvents()) {
        error = fileName + ": expected an object with an \"events\" list";
        return std::nullopt;
    }
    if (std::string problem; !ReadHeader(reader.Header(), script, problem)) {
        error = fileName + ": " + problem;
        return std::nullopt;
    }
    // Frame-stamped events fall due at the frame time, which the header may give after the events.
    float dt = script.dt.value_or(frameTime);
    // Below any possible time, so a first event at 0 is in order.
    double lastDue = -1;
    for (size_t i = 0; i < script.events.size(); ++i) {
        const ScriptEvent& ev = script.events[i];
        // Both kinds of stamp are put on one scale of seconds, so they can be mixed: at a frame
        // time of 0.02, frame 50 is due at about 1 second.
        double due = ev.t ? *ev.t : static_cast<double>(*ev.frame) * dt;
        // Events may share a time and then play in file order. The small margin lets through a
        // difference in the last digits of the arithmetic.
        if (due + 1e-9 < lastDue) {
            error = fileName + ": event " + std::to_string(i) +
                    ": out of order (it comes before the event ahead of it)";
            return std::nullopt;
        }
        lastDue = due;
    }
    return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, const ScriptVocabulary& vocab,
                                           float frameTime, std::string& error) {
    // Binary mode keeps the bytes as they are on disk, so the offset reported for a NUL byte is
    // its place in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseInputScript(ss.str(), path, vocab, frameTime, error);
}

// Writes the keys that ParseEvent reads for the same kind. Coordinates are floats widened to
// doubles, so reading them back gives the same floats.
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
            // Left out when empty, because ParseEvent refuses an empty node name. With it, the
            // coordinates below are offsets from the node; without it, they are the position
            // itself.
            if (!e.control.empty()) j["on"] = e.control;
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEventKind::MouseButton:
            j["mouse"] = e.control;
            j["down"] = e.down;
            // Written even if the script that was read gave no position; the values are then the
            // event's initial ones, and reading them back changes nothing.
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
            // Unplugging by button and by stick both become one kind on reading, so the name has
            // to decide the key: "LeftStick" goes under "stick", other endings under "pad".
            j[e.control.ends_with("Stick") ? "stick" : "pad"] = e.control;
            j["unplug"] = true;
            break;
    }
    return j.dump();
}

std::string InputScriptToJson(const InputScript& script) {
    // Put together by hand so that the header comes first and each event has a line of its own; a
    // single JSON object would sort its keys and dump everything on one line.
    std::string text = "{";
    auto field = [&text](const char* key, const Json& value) {
        // A length above 1 means a field already follows the opening brace, so a comma is needed.
        text += (text.size() > 1 ? ", " : "") + Quoted(key) + ": " + value.dump();
    };
    if (script.seed) field("seed", *script.seed);
    if (script.dt) field("dt", *script.dt);
    if (script.frames) field("frames", *script.frames);
    if (!script.options.empty()) {
        // The type held by each option decides its JSON type, so true is written as a boolean and
        // the text "true" stays a text.
        Json options = Json::object();
        for (auto& option : script.options)
            std::visit([&](const auto& v) { options[option.first] = v; }, option.second);
        field("options", options);
    }
    if (!script.frameTimes.empty()) field("frameTimes", script.frameTimes);
    // The comma closes the header fields; with none written, the list follows the brace directly.
    text += std::string(text.size() > 1 ? ",\n " : "") + "\"events\": [";
    for (size_t i = 0; i < script.events.size(); ++i)
        text += (i ? ",\n  " : "\n  ") + ScriptEventToJson(script.events[i]);
    text += "]}\n";
    return text;
}

namespace {
// The current engine's handler; none without an engine.
struct ClickHandlerState {
    std::function<bool(const std::string&)> handler;
    // Given a node's name, writes its position to the two floats; a false result makes Feed warn
    // and skip the touch.
    std::function<bool(const std::string&, float&, float&)> locator;
};
// Null when no engine is current. The setters then do nothing, and Click and Locate return false.
ClickHandlerState* ClickState() {
    Engine* e = Engine::Current();
    return e ? &e->State<ClickHandlerState>() : nullptr;
}
std::function<bool(const std::string&)>* ClickHandler() {
    auto* s = ClickState();
    return s ? &s->handler : nullptr;
}
}  // namespace

// Replaces the earlier handler. It must be called while an engine is current, or the handler is
// dropped.
void ScriptClicks::SetHandler(std::function<bool(const std::string&)> handler) {
    if (auto* h = ClickHandler()) *h = std::move(handler);
}

bool ScriptClicks::Click(const std::string& nodeName) {
    auto* h = ClickHandler();
    // Three cases give false: no engine, no handler set, or a handler that itself returns false.
    return h && *h && (*h)(nodeName);
}

void ScriptClicks::SetLocator(std::function<bool(const std::string&, float&, float&)> locator) {
    if (auto* s = ClickState()) s->locator = std::move(locator);
}

// The coordinates may be used only when this returns true.
bool ScriptClicks::Locate(const std::string& nodeName, float& x, float& y) {
    auto* s = ClickState();
    return s && s->locator && s->locator(nodeName, x, y);
}

// Sends the events that have fallen due since the last call, in script order. A long step can
// bring several at once, for instance a press and its release, and all of them go out in the same
// call.
void ScriptPlayer::Feed(int64_t framesDone, double elapsed) {
    // The elapsed time may fall just short through rounding: at 0.4999995 seconds an event stamped
    // 0.5 still counts as due instead of waiting for another call.
    constexpr double kEps = 1e-6;
    while (next_ < script_.events.size()) {
        const ScriptEvent& e = script_.events[next_];
        bool due = e.t ? elapsed + kEps >= *e.t : framesDone >= *e.frame;
        // Stopping here relies on the events being sorted by time; an event out of order would
        // hold back those behind it.
        if (!due) break;
        // Moves on before the event is sent, so one whose control cannot be found is spent and not
        // tried again.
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
                // The name is not passed on: it only served to check and write the event.
                sink_.PadUnplug();
                break;
            case ScriptEventKind::Touch: {
                if (e.control.empty()) {
                    sink_.Touch(e.finger, e.phase, e.x, e.y);
                    break;
                }
                // Looked up at the moment of the touch, so the finger lands where the control is
                // now, with the script's offset added.
                float x = 0, y = 0;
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
                // Goes to the sink, not straight to ScriptClicks; a false answer only logs a
                // warning, and the events after it still play.
                if (!sink_.Click(e.control))
                    Log::Warning("Input script: no active control named '{}' to click", e.control);
                break;
        }
    }
}

}  // namespace engine
