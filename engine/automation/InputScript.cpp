#include "engine/automation/InputScript.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

bool ReadNumber(const Json& e, const char* key, float& out, std::string& problem) {
    if (!e.contains(key)) {
        problem = std::string("missing \"") + key + "\"";
        return false;
    }
    if (!e[key].is_number()) {
        problem = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = e[key].get<float>();
    return true;
}

bool ReadBool(const Json& e, const char* key, bool& out, std::string& problem) {
    if (!e.contains(key) || !e[key].is_boolean()) {
        problem = std::string("\"") + key + "\" must be true or false";
        return false;
    }
    out = e[key].get<bool>();
    return true;
}

bool ParseEvent(const Json& e, const ScriptVocabulary& vocab, ScriptEvent& ev, std::string& problem) {
    if (!e.is_object()) {
        problem = "an event must be an object";
        return false;
    }
    if (e.contains("t")) {
        if (!e["t"].is_number() || e["t"].get<double>() < 0) {
            problem = "\"t\" must be a number of seconds, 0 or more";
            return false;
        }
        ev.t = e["t"].get<double>();
    }
    if (e.contains("frame")) {
        if (!e["frame"].is_number_integer() || e["frame"].get<int64_t>() < 0) {
            problem = "\"frame\" must be a whole number, 0 or more";
            return false;
        }
        ev.frame = e["frame"].get<int64_t>();
    }
    if (ev.t.has_value() == ev.frame.has_value()) {
        problem = "needs exactly one of \"t\" and \"frame\"";
        return false;
    }
    auto control = [&](const char* key) -> bool {
        if (!e[key].is_string()) {
            problem = std::string("\"") + key + "\" must be a control name";
            return false;
        }
        ev.control = e[key].get<std::string>();
        return true;
    };
    auto known = [&](const std::function<bool(const std::string&)>& test, const char* what) {
        if (test && !test(ev.control)) {
            problem = std::string("unknown ") + what + " \"" + ev.control + "\"";
            return false;
        }
        return true;
    };
    if (e.contains("key")) {
        ev.kind = ScriptEventKind::Key;
        return control("key") && known(vocab.isKey, "key") && ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("pad")) {
        ev.kind = ScriptEventKind::PadButton;
        return control("pad") && known(vocab.isPadButton, "gamepad button") &&
               ReadBool(e, "down", ev.down, problem);
    }
    if (e.contains("stick")) {
        ev.kind = ScriptEventKind::Stick;
        if (!control("stick") || !known(vocab.isStick, "stick")) return false;
        if (!ReadNumber(e, "x", ev.x, problem) || !ReadNumber(e, "y", ev.y, problem)) return false;
        if (ev.x < -1 || ev.x > 1 || ev.y < -1 || ev.y > 1) {
            problem = "stick \"x\" and \"y\" must lie in -1..1";
            return false;
        }
        return true;
    }
    if (e.contains("touch")) {
        ev.kind = ScriptEventKind::Touch;
        if (!e["touch"].is_number_integer() || e["touch"].get<int>() < 0) {
            problem = "\"touch\" must be a finger number, 0 or more";
            return false;
        }
        ev.finger = e["touch"].get<int>();
        if (!e.contains("phase") || !e["phase"].is_string()) {
            problem = "a touch needs a \"phase\"";
            return false;
        }
        ev.phase = e["phase"].get<std::string>();
        if (ev.phase != "began" && ev.phase != "moved" && ev.phase != "stationary" && ev.phase != "ended" &&
            ev.phase != "canceled") {
            problem = "unknown touch phase \"" + ev.phase + "\"";
            return false;
        }
        return ReadNumber(e, "x", ev.x, problem) && ReadNumber(e, "y", ev.y, problem);
    }
    if (e.contains("mouse")) {
        if (!control("mouse")) return false;
        if (ev.control == "move") {
            ev.kind = ScriptEventKind::MouseMove;
            return ReadNumber(e, "x", ev.x, problem) && ReadNumber(e, "y", ev.y, problem);
        }
        ev.kind = ScriptEventKind::MouseButton;
        if (!known(vocab.isMouseButton, "mouse button") || !ReadBool(e, "down", ev.down, problem))
            return false;
        if (e.contains("x") || e.contains("y"))
            return ReadNumber(e, "x", ev.x, problem) && ReadNumber(e, "y", ev.y, problem);
        return true;
    }
    if (e.contains("click")) {
        ev.kind = ScriptEventKind::Click;
        if (!control("click")) return false;
        if (ev.control.empty()) {
            problem = "\"click\" needs a node name";
            return false;
        }
        return true;
    }
    problem = "no event kind (key, pad, stick, touch, mouse or click)";
    return false;
}

}  // namespace

std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& fileName,
                                            const ScriptVocabulary& vocab, float frameTime,
                                            std::string& error) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& ex) {
        error = fileName + ": not valid JSON (" + ex.what() + ")";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array()) {
        error = fileName + ": expected an object with an \"events\" list";
        return std::nullopt;
    }
    InputScript script;
    if (doc.contains("seed")) {
        if (!doc["seed"].is_number_unsigned()) {
            error = fileName + ": \"seed\" must be a whole number, 0 or more";
            return std::nullopt;
        }
        script.seed = doc["seed"].get<uint64_t>();
    }
    if (doc.contains("dt")) {
        if (!doc["dt"].is_number() || doc["dt"].get<double>() <= 0 || doc["dt"].get<double>() > 1) {
            error = fileName + ": \"dt\" must be a frame time in (0, 1]";
            return std::nullopt;
        }
        script.dt = doc["dt"].get<float>();
    }
    if (doc.contains("frameTimes")) {
        if (!doc["frameTimes"].is_array()) {
            error = fileName + ": \"frameTimes\" must be a list of seconds";
            return std::nullopt;
        }
        for (auto& v : doc["frameTimes"]) {
            if (!v.is_number() || v.get<double>() < 0) {
                error = fileName + ": \"frameTimes\" must be a list of seconds";
                return std::nullopt;
            }
            script.frameTimes.push_back(v.get<float>());
        }
    }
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
        double due = ev.t ? *ev.t : static_cast<double>(*ev.frame) * dt;
        if (due + 1e-9 < lastDue) {
            error = fileName + ": event " + std::to_string(i) +
                    ": out of order (it comes before the event ahead of it)";
            return std::nullopt;
        }
        lastDue = due;
        script.events.push_back(std::move(ev));
    }
    return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, const ScriptVocabulary& vocab,
                                           float frameTime, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseInputScript(ss.str(), path, vocab, frameTime, error);
}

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
    }
    return j.dump();
}

namespace {
// The current engine's handler; none without an engine.
struct ClickHandlerState {
    std::function<bool(const std::string&)> handler;
};
std::function<bool(const std::string&)>* ClickHandler() {
    Engine* e = Engine::Current();
    return e ? &e->State<ClickHandlerState>().handler : nullptr;
}
}  // namespace

void ScriptClicks::SetHandler(std::function<bool(const std::string&)> handler) {
    if (auto* h = ClickHandler()) *h = std::move(handler);
}

bool ScriptClicks::Click(const std::string& nodeName) {
    auto* h = ClickHandler();
    return h && *h && (*h)(nodeName);
}

void ScriptPlayer::Feed(int64_t framesDone, double elapsed) {
    constexpr double kEps = 1e-6;
    while (next_ < script_.events.size()) {
        const ScriptEvent& e = script_.events[next_];
        bool due = e.t ? elapsed + kEps >= *e.t : framesDone >= *e.frame;
        if (!due) break;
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
            case ScriptEventKind::Touch:
                sink_.Touch(e.finger, e.phase, e.x, e.y);
                break;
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
