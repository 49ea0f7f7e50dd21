/*
 * Checks the automation side of the game at two levels. The first test works in process, sending
 * events through app::DeviceSink and reading the virtual devices back. The others start the
 * program as a separate process through Shaqi and judge it by exit code, printed text and the
 * files it wrote. In these runs code 0 is success, 2 a refused argument, script or scene, and 1 an
 * output that could not be written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/PerfLog.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "support/RunShaqi.h"
#include "support/TestEngine.h"

namespace {

// A file that cannot be opened comes back as an empty string, not as a failure, so comparing two
// results needs another check that there was content.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id keeps test processes running side by side out of each other's files: "a.jsonl" in
// process 4321 becomes "shaqi_4321_a.jsonl". Within a process the same name gives the same path,
// which the tests use to find a file again.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "shaqi_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(Automation, EveryEventKindReachesItsVirtualDevice) {
    TestEngine e;
    auto& input = engine::InputSystem::Get();
    app::DeviceSink sink;
    sink.Key("d", true);
    sink.PadButton("buttonWest", true);
    sink.Stick("leftStick", 1, 0);
    sink.Touch(1, "began", 100, 900);
    sink.MouseButton("leftButton", true, 10, 20);
    e.RunFrame(1.0f / 120.0f);
    engine::Vec2 v;
    EXPECT_TRUE(input.Keyboard().IsDown("d"));
    // v is reused, and the button and the stick both give x = 1, so a failed Read could pass on
    // the old value; the ASSERT rules that out.
    ASSERT_TRUE(input.Gamepad().Read("buttonWest", v));
    EXPECT_EQ(v.x, 1);
    ASSERT_TRUE(input.Gamepad().Read("leftStick", v));
    EXPECT_FLOAT_EQ(v.x, 1);
    ASSERT_TRUE(input.Touchscreen().Read("touch1/position", v));
    EXPECT_EQ(v, engine::Vec2(100, 900));
    ASSERT_TRUE(input.Mouse().Read("leftButton", v));
    EXPECT_EQ(v.x, 1);
    // No frame runs between this move and its check, so the position has to change at once.
    sink.MouseMove(50, 60);
    EXPECT_EQ(input.Mouse().Position(), engine::Vec2(50, 60));
    bool clicked = false;
    // The handler's own result is expected back from Click. It captures a local by reference, so
    // it has to be cleared before the test returns; clearing it also shows that Click gives false
    // with no handler.
    engine::ScriptClicks::SetHandler([&](const std::string& name) { return clicked = name == "TeachMode"; });
    EXPECT_TRUE(sink.Click("TeachMode"));
    EXPECT_TRUE(clicked);
    engine::ScriptClicks::SetHandler(nullptr);
    EXPECT_FALSE(sink.Click("TeachMode"));
}

TEST(Automation, SameScriptAndSeedGiveTheSameTraceAndRecordingsReplayExactly) {
    std::string script = TempPath("script.json"), rec = TempPath("rec.json");
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the program starts. At 120 frames a second the last event, at 0.7 s, falls near frame
    // 84, inside the 100 frames played.
    std::ofstream(script) << R"({"events": [
        {"t": 0.1, "key": "d", "down": true},
        {"frame": 30, "stick": "leftStick", "x": 1, "y": 0},
        {"t": 0.5, "key": "d", "down": false},
        {"t": 0.6, "touch": 0, "phase": "began", "x": 100, "y": 600},
        {"t": 0.7, "touch": 0, "phase": "ended", "x": 100, "y": 600}]})";
    ProcessRun a = Shaqi("--frames 100 --seed 7 --input " + script + " --trace " + TempPath("a.jsonl") +
                         " --record " + rec);
    ProcessRun b = Shaqi("--frames 100 --seed 7 --input " + script + " --trace " + TempPath("b.jsonl"));
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_FALSE(SummaryLine(a.out).empty());
    EXPECT_EQ(SummaryLine(a.out), SummaryLine(b.out));
    std::string traceA = Slurp(TempPath("a.jsonl"));
    EXPECT_EQ(traceA, Slurp(TempPath("b.jsonl")));
    // One line per frame. This also keeps the comparison above from passing on two empty strings.
    EXPECT_EQ(std::count(traceA.begin(), traceA.end(), '\n'), 100);

    // Neither --seed nor --input is given, so both have to come out of the recording for the
    // traces to match.
    ProcessRun c = Shaqi("--frames 100 --replay " + rec + " --trace " + TempPath("c.jsonl"));
    ASSERT_EQ(c.code, 0) << c.out;
    EXPECT_EQ(SummaryLine(c.out), SummaryLine(a.out));
    EXPECT_EQ(Slurp(TempPath("c.jsonl")), traceA);
    EXPECT_NE(Slurp(rec).find("\"seed\": 7"), std::string::npos);
}

TEST(Automation, BadScriptsStopTheRunBeforeItStarts) {
    std::string script = TempPath("bad.json");
    // Event 0 is valid and event 1 is not, so the expected message shows that events are counted
    // from zero and that one bad event refuses the whole script.
    std::ofstream(script)
        << R"({"events": [{"t": 0, "key": "d", "down": true}, {"t": 1, "pad": "buttonMiddle", "down": true}]})";
    ProcessRun r = Shaqi("--frames 10 --input " + script);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find(script + ": event 1: unknown gamepad button \"buttonMiddle\""), std::string::npos)
        << r.out;
    EXPECT_EQ(SummaryLine(r.out), "");
    ProcessRun missing = Shaqi("--frames 10 --replay " + TempPath("nothing.json"));
    EXPECT_EQ(missing.code, 2);
}

// Bad values on the command line and outputs that cannot be written whole: each is refused with a
// message naming the value or the file, and leaves nothing under the asked name.
TEST(Automation, BadValuesAndLostOutputsAreErrors) {
    namespace fs = std::filesystem;
    std::string dir = TempPath("out");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Neither of these folders is made here. The cases that write below them expect the deeper one
    // to be absent afterwards, so the program may not create parents for an output.
    std::string missing = dir + "/missing/deeper";
    // A recording whose frame times end before its events, and one to replay with --seconds.
    std::string times;
    // 100 steps of 0.01 s make one second, so the event at frame 500 lies past the end, and
    // --seconds 0.5 stops after 0.5 / 0.01 = 50 frames.
    for (int i = 0; i < 100; ++i) times += (i ? ",0.01" : "0.01");
    std::ofstream(dir + "/rec.json") << R"({"seed": 3, "dt": 0.01, "frameTimes": [)" << times
                                     << R"(], "events": [{"frame": 500, "key": "d", "down": true}]})";
    // A resource root whose scene does not load.
    std::string root = dir + "/assets";
    fs::copy(SHAQI_TEST_ASSETS, root, fs::copy_options::recursive);
    std::ofstream(root + "/Scenes/BrokenScene.json") << "{\"nodes\": [";
    struct Case {
        std::string args;
        int code;
        std::string message;
        std::string file;  // must not exist afterwards
    };
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned value, so it is the last seed
    // accepted and the next one is refused. On Linux /dev/full can be opened but writes to it fail
    // with no space left, which exercises an error at write time; paths below the absent folder
    // cannot even be opened.
    const Case cases[] = {
        {"--frames 5 --seconds nan", 2, "--seconds", ""},
        {"--frames 5 --seconds 1e300", 2, "--seconds", ""},
        {"--frames 5 --dt nan", 2, "--dt", ""},
        {"--dt 1 --seconds 10", 2, "--dt", ""},
        {"--frames 1 --seed 18446744073709551615", 0, "summary: frames=1 ", ""},
        {"--frames 1 --seed 18446744073709551616", 2, "--seed", ""},
        {"--frames 2 --trace /dev/full", 1, "/dev/full: cannot be written", ""},
        {"--frames 2 --record /dev/full", 1, "/dev/full: cannot be written", ""},
        {"--frames 2 --screenshot /dev/full", 1, "/dev/full: cannot be written", ""},
        {"--frames 2 --screenshot-at 1:/dev/full", 1, "/dev/full: cannot be written", ""},
        {"--frames 2 --perf /dev/full", 1, "/dev/full: cannot be written", ""},
        {"--frames 2 --perf " + dir, 1, dir + ": cannot be written (it is a folder)", ""},
        {"--frames 2 --trace " + missing + "/t.jsonl", 1, missing + "/t.jsonl: cannot be written", missing},
        {"--frames 2 --record " + missing + "/r.json", 1, missing + "/r.json: cannot be written", missing},
        {"--frames 2 --screenshot " + missing + "/x.png", 1, missing + "/x.png: cannot be written", missing},
        {"--frames 2 --perf " + missing + "/p.csv", 1, missing + "/p.csv: cannot be written", missing},
        {"--replay " + dir + "/rec.json --seconds 0.5", 0, "summary: frames=50 ", ""},
        {"--replay " + dir + "/rec.json", 0, "1 event(s) come after the last of its 100 recorded frames", ""},
        {"--frames 2 --assets " + root + " --scene BrokenScene", 2, "'BrokenScene' failed to load", ""},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        if (!c.file.empty()) {
            EXPECT_FALSE(fs::exists(c.file)) << c.args;
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));  // written in place, never replaced
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

TEST(Automation, TheColliderDumpReportsTheFirstSceneAndExits) {
    ProcessRun r = Shaqi("--collider-dump --scene EndlessModeScene");
    EXPECT_EQ(r.code, 0) << r.out;
    auto start = r.out.find("=== ColliderDump START ===\n");
    auto player = r.out.find("Name: Player  GO: Player  Tag: Player\n");
    auto end = r.out.find("=== ColliderDump END ===\n");
    ASSERT_NE(start, std::string::npos) << r.out;
    // npos is the largest value of its type, so a missing player line fails the second comparison,
    // while a missing end marker would pass both and needs its own check.
    EXPECT_LT(start, player);
    EXPECT_LT(player, end);
    EXPECT_NE(end, std::string::npos);
    EXPECT_EQ(r.out.find("summary:"), std::string::npos);  // no game was played
    EXPECT_EQ(Shaqi("--collider-dump --scene NoSuchScene").code, 2);
}

// A row per frame; the parts of a frame add up to the whole, and only frames drawn have drawing.
TEST(Automation, ThePerfFileTimesEveryFramePartByPart) {
    std::string perf = TempPath("perf.csv"), shot = TempPath("perf.png");
    ProcessRun r =
        Shaqi("--frames 12 --scene EndlessModeScene --screenshot-at 5:" + shot + " --perf " + perf);
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream in(Slurp(perf));
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
        return out;
    };
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const std::vector<std::string> header = fields(line);
    EXPECT_EQ(header, app::PerfLog::Columns());
    const std::vector<std::string> first = {"frame", "clockMs", "dtMs",     "workMs",
                                            "simMs", "drawMs",  "presentMs"};
    ASSERT_GE(header.size(), first.size() + 2);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), header.begin()));
    for (const char* part : {"physicsMs", "uiMs", "animationMs", "onFrameMs", "routinesMs", "onLateFrameMs"})
        EXPECT_NE(std::find(header.begin(), header.end(), part), header.end()) << part;
    int rows = 0;
    double lastClock = 0;
    while (std::getline(in, line)) {
        ++rows;
        std::vector<std::string> f = fields(line);
        // Fatal, because header[i] and v[0] to v[5] below rely on a row of full length.
        ASSERT_EQ(f.size(), header.size()) << line;
        EXPECT_EQ(f[0], std::to_string(rows));
        std::vector<double> v;
        // Starts after the frame number, so v is one behind f: f[1], the clockMs column, is v[0].
        for (size_t i = 1; i < f.size(); ++i) {
            v.push_back(std::stod(f[i]));
            EXPECT_TRUE(std::isfinite(v.back()) && v.back() >= 0) << header[i] << " " << line;
        }
        double clock = v[0], dt = v[1], work = v[2], sim = v[3], draw = v[4], present = v[5];
        EXPECT_GE(clock, lastClock);
        lastClock = clock;
        EXPECT_NEAR(dt, 1000.0 / 120.0, 1e-3);
        EXPECT_NEAR(sim + draw + present, work, 1e-3);
        double parts = draw + present;
        // first has 7 names, so i starts at 6, and v[6] is f[7], the first column after presentMs.
        // simMs is left out of the sum: the parts stand in for it, and adding it would count that
        // time twice.
        for (size_t i = first.size() - 1; i < v.size(); ++i) parts += v[i];
        EXPECT_NEAR(parts, work, 0.01) << "every part of the frame is timed once: " << line;
        // Frame 5 is the one --screenshot-at names, so it alone is drawn.
        if (rows == 5) {
            EXPECT_GT(draw, 0) << line;
        } else {
            EXPECT_EQ(draw, 0) << line;
        }
    }
    EXPECT_EQ(rows, 12);
    std::remove(perf.c_str());
    std::remove(shot.c_str());
}
