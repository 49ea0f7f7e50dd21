// The hooks long unattended runs rely on: seeded random presses, the resident memory and what holds
// the time scale in the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/RandomInput.h"
#include "engine/automation/InputScript.h"
#include "support/RunShaqi.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

namespace {

std::vector<nlohmann::json> TraceLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) lines.push_back(nlohmann::json::parse(text));
    return lines;
}

// Writes down what the random presses do, one text per press, with the frame.
class LogSink : public engine::ScriptSink {
public:
    int64_t frame = 0;
    std::vector<std::string> log;
    std::map<std::string, int64_t> downSince;  // "kind control" held since this frame
    int64_t longestHold = 0;
    std::set<std::string> kinds;
    void Down(const std::string& what, bool down) {
        if (down) {
            EXPECT_EQ(downSince.count(what), 0u) << what << " pressed twice at frame " << frame;
            downSince[what] = frame;
        } else if (auto it = downSince.find(what); it != downSince.end()) {
            longestHold = std::max(longestHold, frame - it->second);
            downSince.erase(it);
        }
    }
    void Note(const std::string& kind, const std::string& text) {
        kinds.insert(kind);
        log.push_back(std::to_string(frame) + " " + kind + " " + text);
    }
    void Key(const std::string& name, bool down) override {
        Down("key " + name, down);
        Note("key", name + (down ? " down" : " up"));
    }
    void PadButton(const std::string& name, bool down) override {
        Down("pad " + name, down);
        Note("pad", name + (down ? " down" : " up"));
    }
    void Stick(const std::string& name, float x, float y) override {
        Note("stick", name + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void PadUnplug() override {
        std::erase_if(downSince, [](auto& kv) { return kv.first.rfind("pad ", 0) == 0; });
        Note("unplug", "");
    }
    void Touch(int finger, const std::string& phase, float x, float y) override {
        std::string f = "touch " + std::to_string(finger);
        EXPECT_TRUE(phase == "began" || downSince.count(f)) << phase << " of a finger not down";
        if (phase == "began") Down(f, true);
        if (phase == "ended" || phase == "canceled") Down(f, false);
        Note("touch",
             std::to_string(finger) + " " + phase + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void MouseButton(const std::string& name, bool down, float x, float y) override {
        Down("mouse " + name, down);
        Note("mouse", name + (down ? " down " : " up ") + std::to_string(x) + " " + std::to_string(y));
    }
    void MouseMove(float x, float y) override { Note("move", std::to_string(x) + " " + std::to_string(y)); }
    bool Click(const std::string& nodeName) override {
        Note("click", nodeName);
        return true;
    }
};

LogSink Presses(uint64_t seed, int frames) {
    LogSink sink;
    app::RandomInput random(seed, sink, 1280, 720);
    for (int f = 0; f < frames; ++f) {
        sink.frame = f;
        random.Step(f);
    }
    return sink;
}

}  // namespace

// Every control it presses is one the devices know (an unknown name would be dropped without a
// word, and the soak would quietly press less than it claims).
TEST(RandomInput, PressesOnlyControlsTheDevicesKnow) {
    auto vocabulary = engine::DeviceVocabulary();
    for (auto& k : app::RandomInput::Keys()) EXPECT_TRUE(vocabulary.isKey(k)) << k;
    for (auto& b : app::RandomInput::PadButtons()) EXPECT_TRUE(vocabulary.isPadButton(b)) << b;
    for (auto& s : app::RandomInput::Sticks()) EXPECT_TRUE(vocabulary.isStick(s)) << s;
    for (auto& w : app::RandomInput::Widgets()) EXPECT_NE(w, "QuitGame");  // it would end the run
}

// The same seed presses the same things at the same frames; another seed does not. Over a minute
// of frames every kind of press comes, and everything pressed is let go within its hold.
TEST(RandomInput, SeededPressesOfEveryKindThatAreLetGo) {
    TestEngine e;  // clicks ask the UI where widgets are; without a canvas none is there
    LogSink a = Presses(42, 7200), b = Presses(42, 7200), c = Presses(43, 7200);
    EXPECT_EQ(a.log, b.log);
    EXPECT_NE(a.log, c.log);
    EXPECT_GT(a.log.size(), 300u);
    for (const char* kind : {"key", "pad", "stick", "touch", "mouse", "move"})
        EXPECT_TRUE(a.kinds.count(kind)) << kind;
    EXPECT_LE(a.longestHold, 91);
    for (auto& [what, since] : a.downSince) EXPECT_GE(since, 7200 - 91) << what << " never let go";
    LogSink longer = Presses(42, 72000);
    EXPECT_TRUE(longer.kinds.count("unplug"));
}

// In the game: a seeded run plays the same every time, and its recording replays it exactly; the
// memory readings and the time sources join the trace without changing the summary hash.
TEST(RandomInput, SeededRunsRepeatAndReplayAndTheReadingsLeaveTheHashAlone) {
    std::string rec = ScratchPath("random_rec.json").string(), trace = ScratchPath("random.jsonl").string();
    const std::string run = "--bot --seed 5 --random-input 9 --scene EndlessModeScene --touch --frames 1500";
    ProcessRun a = Shaqi(run + " --record " + rec + " --trace " + trace + " --trace-every 50 --trace-memory");
    ProcessRun b = Shaqi(run);
    ProcessRun c = Shaqi("--bot --scene EndlessModeScene --touch --frames 1500 --replay " + rec);
    ProcessRun d = Shaqi("--bot --seed 5 --random-input 10 --scene EndlessModeScene --touch --frames 1500");
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_FALSE(SummaryLine(a.out).empty()) << a.out;
    EXPECT_EQ(SummaryLine(a.out), SummaryLine(b.out));
    EXPECT_EQ(SummaryLine(a.out), SummaryLine(c.out)) << c.out;
    EXPECT_NE(SummaryLine(a.out), SummaryLine(d.out));
    auto lines = TraceLines(trace);
    ASSERT_EQ(lines.size(), 30u);
    for (auto& l : lines) {
        ASSERT_TRUE(l.contains("rssKiB")) << l.dump();
        EXPECT_GT(l["rssKiB"].get<long>(), 1000);
        ASSERT_TRUE(l.contains("timeSources")) << l.dump();
        EXPECT_TRUE(l["timeSources"]["paused"].is_boolean());
        EXPECT_TRUE(l["timeSources"]["running"].is_array());
    }
    std::remove(rec.c_str());
    std::remove(trace.c_str());
}

// The pause shows in the time sources, and a slow motion running shows by name.
TEST(RandomInput, TheTraceTellsAPauseFromASlowMotion) {
    std::string script = ScratchPath("pause.json").string(), trace = ScratchPath("pause.jsonl").string();
    std::ofstream(script) << R"({"events": [{"t": 1.0, "key": "p", "down": true},
        {"t": 1.1, "key": "p", "down": false}]})";
    ProcessRun r = Shaqi("--scene EndlessModeScene --frames 200 --input " + script + " --trace " + trace);
    ASSERT_EQ(r.code, 0) << r.out;
    auto lines = TraceLines(trace);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_FALSE(lines[100]["timeSources"]["paused"].get<bool>());
    EXPECT_TRUE(lines[199]["timeSources"]["paused"].get<bool>());
    EXPECT_EQ(lines[199]["timeScale"].get<double>(), 0);
    std::remove(script.c_str());
    std::remove(trace.c_str());
}

TEST(RandomInput, BadUsesAreRefused) {
    std::string script = ScratchPath("empty.json").string();
    std::ofstream(script) << R"({"events": []})";
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--frames 2 --random-input x", "--random-input"},
        {"--frames 2 --random-input -1", "--random-input"},
        {"--frames 2 --random-input 1 --input " + script, "cannot go with --input"},
        {"--frames 2 --trace-memory", "--trace-memory"},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    std::remove(script.c_str());
}
