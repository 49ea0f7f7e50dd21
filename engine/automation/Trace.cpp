/*
 * Builds a JSON line describing a frame and a 64-bit hash of the engine's state. Sections supply
 * named JSON, hash sources supply raw bytes, and both sit with pending event and log notes in a
 * TraceState held by the engine. While a TraceWriter collects, notes pile up until its next line
 * takes them, so a line can also carry notes from skipped frames. Finish ends collecting and
 * commits the file.
 */
#include "engine/automation/Trace.h"

#include <map>

namespace engine {

namespace {
struct Section {
    int id;
    std::string name;
    std::function<nlohmann::json()> producer;
    // False keeps the section in FrameLine but out of StateHash.
    bool hashed = true;
};
struct TraceState {
    std::vector<Section> sections;
    // Ordered by id, so StateHash runs the sources in the order they were added; the hash depends
    // on that order.
    std::map<int, std::function<void(std::string&)>> hashSources;
    nlohmann::json events = nlohmann::json::array();
    nlohmann::json logs = nlohmann::json::array();
    bool collecting = false;
    int nextId = 1;
};
// Sections and notes belong to the current engine.
TraceState& S() {
    return Engine::Get().State<TraceState>();
}
// Null without a current engine, for calls that may come outside an engine's life, such as log
// entries.
TraceState* Current() {
    Engine* e = Engine::Current();
    return e ? &e->State<TraceState>() : nullptr;
}
// FNV-1a, wrapping at 64 bits. Passing the previous result as h continues the same hash.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

int Trace::AddSection(const std::string& name, std::function<Json()> producer, bool hashed) {
    auto& s = S();
    s.sections.push_back({s.nextId, name, std::move(producer), hashed});
    return s.nextId++;
}

void Trace::RemoveSection(int id) {
    std::erase_if(S().sections, [id](const Section& x) { return x.id == id; });
}

bool Trace::Collecting() {
    TraceState* s = Current();
    return s && s->collecting;
}

// The payload is already built when it is dropped here; a caller with a costly one can ask
// Collecting() first.
void Trace::NoteEvent(const std::string& name, Json payload) {
    TraceState* current = Current();
    if (!current || !current->collecting) return;
    auto& s = *current;
    s.events.push_back({{"name", name}, {"payload", std::move(payload)}});
}

int Trace::AddHashSource(std::function<void(std::string&)> source) {
    auto& s = S();
    s.hashSources[s.nextId] = std::move(source);
    return s.nextId++;
}

void Trace::RemoveHashSource(int id) {
    S().hashSources.erase(id);
}

void Trace::TakeFrameNotes(Json& events, Json& logs) {
    auto& s = S();
    events = std::move(s.events);
    logs = std::move(s.logs);
    // A moved-from json is null; a fresh array makes a line without notes show [] instead.
    s.events = Json::array();
    s.logs = Json::array();
}

Trace::Json Trace::FrameLine(Engine& e) {
    Json line;
    line["frame"] = e.time.frameCount;
    line["time"] = e.time.time;
    line["realTime"] = e.time.unscaledTime;
    line["timeScale"] = e.time.timeScale;
    line["scene"] = e.Scenes().ActiveName();
    for (auto& sec : S().sections) {
        Json v = sec.producer();
        // A null result leaves the key out. A section named like an earlier key, such as "time",
        // replaces its value.
        if (!v.is_null()) line[sec.name] = std::move(v);
    }
    return line;
}

uint64_t Trace::StateHash(Engine& e) {
    uint64_t h = 1469598103934665603ull;
    auto visitScene = [&](Scene* s) {
        if (!s) return;
        h = Fnv(h, s->Name().data(), s->Name().size());
        for (auto& r : s->Roots())
            r->Visit([&](Node& n) {
                if (!n.IsAlive()) return;
                h = Fnv(h, n.Name().data(), n.Name().size());
                Vec3 p = n.LocalPosition();
                Vec3 sc = n.LocalScale();
                float rot = n.LocalRotation();
                bool active = n.ActiveSelf();
                // Raw bytes make the comparison bit-exact: 0.0f and -0.0f hash differently.
                h = Fnv(h, &p, sizeof p);
                h = Fnv(h, &sc, sizeof sc);
                h = Fnv(h, &rot, sizeof rot);
                h = Fnv(h, &active, sizeof active);
            });
    };
    for (auto& s : e.Scenes().Loaded()) visitScene(s.get());
    visitScene(e.Scenes().Persistent());
    for (auto& [id, src] : S().hashSources) {
        std::string bytes;
        src(bytes);
        h = Fnv(h, bytes.data(), bytes.size());
    }
    for (auto& sec : S().sections) {
        if (!sec.hashed) continue;
        // A null result is hashed here as the text "null", though FrameLine omits it.
        std::string text = sec.producer().dump();
        h = Fnv(h, sec.name.data(), sec.name.size());
        h = Fnv(h, text.data(), text.size());
    }
    return h;
}

// An interval below 1 becomes 1, since WriteFrame divides by it.
TraceWriter::TraceWriter(const std::string& path, int every) : every_(every < 1 ? 1 : every) {
    if (!out_.Open(path, error_)) return;
    S().collecting = true;
    logListener_ = Log::AddListener([](const LogEntry& entry) {
        if (TraceState* s = Current())
            s->logs.push_back({{"level", LogLevelName(entry.level)}, {"text", entry.text}});
    });
}

TraceWriter::~TraceWriter() {
    OnShutdown();
}

void TraceWriter::OnShutdown() {
    Finish();
}

// May run more than once, as both OnShutdown and the destructor lead here; later calls just report
// whether an error was kept.
bool TraceWriter::Finish() {
    if (logListener_) Log::RemoveListener(logListener_);
    logListener_ = 0;
    if (TraceState* s = Current()) s->collecting = false;
    if (finished_ || !out_.IsOpen()) return error_.empty();
    finished_ = true;
    return out_.Commit(error_);
}

void TraceWriter::WriteFrame() {
    if (!out_.IsOpen() || out_.Failed()) return;
    Engine& e = Engine::Get();
    if (e.time.frameCount % static_cast<uint64_t>(every_) != 0) return;
    WriteLine(e);
}

void TraceWriter::WriteLastFrame() {
    if (!out_.IsOpen() || out_.Failed() || finished_) return;
    Engine& e = Engine::Get();
    // With every_ 3 and a run ending at frame 10, the last regular line is 9, so 10 is added; a
    // run ending at 9 adds nothing.
    if (e.time.frameCount == 0 || e.time.frameCount == lastWritten_) return;
    WriteLine(e);
}

void TraceWriter::WriteLine(Engine& e) {
    lastWritten_ = e.time.frameCount;
    Trace::Json line = Trace::FrameLine(e);
    Trace::Json events, logs;
    // Taken after FrameLine, so events noted by section producers land in this same line.
    Trace::TakeFrameNotes(events, logs);
    line["events"] = std::move(events);
    line["logs"] = std::move(logs);
    out_.Write(line.dump() + '\n');
}

}  // namespace engine
