// What a run writes, and that nothing of it is lost without a word: no output replaces an input or
// another output, a stop signal ends the run with every output whole, a sparse trace keeps what its
// last frames raised, links are written through, every output is checked before the first frame,
// and the options that run no game refuse the outputs they would never write.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "engine/automation/InputScript.h"
#include "support/RunShaqi.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<nlohmann::json> JsonLinesOf(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) lines.push_back(nlohmann::json::parse(text));
    return lines;
}

// Files left under a temporary name: an output that was not put in place.
std::vector<std::string> PartialFiles(const fs::path& dir) {
    std::vector<std::string> found;
    for (auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".partial-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

class RunOutputs : public testing::Test {
protected:
    void SetUp() override {
        dir = ScratchPath("run_outputs");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

}  // namespace

TEST_F(RunOutputs, TwoOptionsNamingOneFileAreRefusedBeforeTheRun) {
    const std::string rec = At("rp.json"), file = At("F"), hard = At("hard.json"), link = At("link.json");
    ProcessRun made = Shaqi("--frames 120 --scene EndlessModeScene --random-input 5 --record " + rec);
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string recording = ReadAll(rec);
    fs::create_hard_link(rec, hard);
    fs::create_symlink("rp.json", link);
    fs::create_directories(dir / "sub");
    fs::create_symlink("F", At("toF"));  // F is not there: the link dangles
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--replay " + rec + " --record " + rec,
         "--record " + rec + " would write over what --replay " + rec},
        {"--replay " + rec + " --trace " + rec, "--trace " + rec + " would write over what --replay"},
        {"--input " + rec + " --record " + rec, "--record " + rec + " would write over what --input"},
        {"--replay " + rec + " --record " + hard, "--record " + hard + " would write over what --replay"},
        {"--replay " + link + " --perf " + rec, "--perf " + rec + " would write over what --replay " + link},
        {"--screenshot " + file + " --trace " + file,
         "--trace " + file + " and --screenshot " + file + " are one file"},
        {"--record " + file + " --trace " + At("sub/../F"), " and --record " + file + " are one file"},
        {"--screenshot " + file + " --screenshot-at 5:" + file + " --perf " + file, "are one file"},
        {"--screenshot-at 2:" + file + " --screenshot-at 3:" + file, "are one file"},
        {"--audio-out " + file + " --perf " + file,
         "--perf " + file + " and --audio-out " + file + " are one file"},
        {"--trace " + At("toF") + " --record " + file, "--trace " + At("toF") + " and --record " + file},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi("--frames 30 " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(SummaryLine(r.out), "") << c.args;
        EXPECT_EQ(ReadAll(rec), recording) << c.args;
        EXPECT_FALSE(fs::exists(file)) << c.args;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(PartialFiles(dir), std::vector<std::string>{});
    // Devices are written in place: two outputs into one lose nothing there is to keep.
    ProcessRun shared = Shaqi("--frames 3 --trace /dev/null --perf /dev/null");
    EXPECT_EQ(shared.code, 0) << shared.out;
}

// The run in progress ends after its frame, as if it had reached its last: the recording held in
// memory, the trace, the timings and the picture are all written whole, and the recording plays
// the run again to the same state.
TEST_F(RunOutputs, AStopSignalEndsTheRunWithEveryOutputWhole) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string name = std::string("SIG") + sigabbrev_np(sig);
        SCOPED_TRACE(name);
        const fs::path run = dir / name;
        fs::create_directories(run);
        const std::string rec = (run / "rec.json").string(), trace = (run / "trace.jsonl").string();
        pid_t pid = StartShaqi(
            {"--scene", "EndlessModeScene", "--random-input", "3", "--record", rec, "--trace", trace,
             "--perf", (run / "perf.csv").string(), "--screenshot", (run / "last.png").string()},
            (run / "out.txt").string());
        ASSERT_GT(pid, 0);
        // Signalled once it is well into its frames (its trace has been flushed a few times).
        auto started = std::chrono::steady_clock::now();
        auto traced = [&] {
            for (auto& e : fs::directory_iterator(run))
                if (e.path().filename().string().rfind("trace.jsonl.partial-", 0) == 0 &&
                    e.file_size() > 400000)
                    return true;
            return false;
        };
        while (!traced() && std::chrono::steady_clock::now() - started < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(traced()) << ReadAll(run / "out.txt");
        ::kill(pid, sig);
        EXPECT_EQ(WaitShaqi(pid), 0);
        const std::string out = ReadAll(run / "out.txt");
        const std::string summary = SummaryLine(out);
        ASSERT_NE(summary, "") << out;
        const long frames = std::stol(summary.substr(summary.find("frames=") + 7));
        EXPECT_NE(out.find("stopped by " + name + " after " + std::to_string(frames) + " frames"),
                  std::string::npos)
            << out;
        std::string error;
        auto recording = engine::LoadInputScript(rec, engine::DeviceVocabulary(), 1.0f / 120.0f, error);
        ASSERT_TRUE(recording) << error;
        EXPECT_EQ(recording->frames, frames);
        EXPECT_FALSE(recording->events.empty());
        auto lines = JsonLinesOf(trace);
        ASSERT_EQ(lines.size(), static_cast<size_t>(frames));
        EXPECT_EQ(lines.back()["frame"], frames);
        std::string perf = ReadAll(run / "perf.csv");
        EXPECT_EQ(std::count(perf.begin(), perf.end(), '\n'), frames + 1);
        EXPECT_GT(fs::file_size(run / "last.png"), 0u);
        EXPECT_EQ(PartialFiles(run), std::vector<std::string>{});
        ProcessRun again = Shaqi("--replay " + rec);
        EXPECT_EQ(SummaryLine(again.out), summary) << again.out;
    }
}

// Every Nth frame is traced, and the run's last frame too when it is not one of them: the events
// and logs of every frame are in the lines, each line as the full trace has it at its frame.
TEST_F(RunOutputs, ASparseTraceEndsWithTheLastFrameAndLosesNoEventOrLog) {
    const std::string run = "--scene EndlessModeScene --bot --seed 3";
    ProcessRun whole = Shaqi(run + " --frames 600 --trace " + At("full.jsonl"));
    ASSERT_EQ(whole.code, 0) << whole.out;
    const auto full = JsonLinesOf(At("full.jsonl"));
    ASSERT_EQ(full.size(), 600u);
    struct Case {
        int frames, every;
        std::vector<int> lines;  // the frames traced
    };
    const Case cases[] = {
        {600, 400, {400, 600}}, {10, 3, {3, 6, 9, 10}}, {9, 3, {3, 6, 9}}, {5, 10, {5}}, {2, 1, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, every " + std::to_string(c.every));
        ProcessRun r = Shaqi(run + " --frames " + std::to_string(c.frames) + " --trace-every " +
                             std::to_string(c.every) + " --trace " + At("sparse.jsonl"));
        ASSERT_EQ(r.code, 0) << r.out;
        const auto sparse = JsonLinesOf(At("sparse.jsonl"));
        std::vector<int> traced;
        // What happened in the frames: raised events, log lines and the sounds started.
        const char* notes[] = {"events", "logs", "sounds"};
        std::map<std::string, nlohmann::json> got, want;
        for (auto& line : sparse) {
            traced.push_back(line["frame"].get<int>());
            nlohmann::json state = line, same = full[traced.back() - 1];
            for (const char* n : notes) {
                for (auto& e : line.value(n, nlohmann::json::array())) got[n].push_back(e);
                state.erase(n);
                same.erase(n);
            }
            EXPECT_EQ(state, same) << "frame " << traced.back();
        }
        EXPECT_EQ(traced, c.lines);
        for (int f = 0; f < c.frames; ++f)
            for (const char* n : notes)
                for (auto& e : full[f].value(n, nlohmann::json::array())) want[n].push_back(e);
        for (const char* n : notes) EXPECT_EQ(got[n], want[n]) << n;
    }
    // The fight raised, logged and sounded things after frame 400: the long case shows what it kept.
    size_t late = 0;
    for (int f = 400; f < 600; ++f)
        for (const char* n : {"events", "logs", "sounds"})
            late += full[f].value(n, nlohmann::json::array()).size();
    EXPECT_GT(late, 0u);
}

// One rule for every link an output is asked through: the file it names is written (made when it
// is not there yet), and the link stays. A link that cannot lead to a file says where it leads.
TEST_F(RunOutputs, LinksAreWrittenThroughWhetherOrNotTheirFileExists) {
    struct Case {
        const char* name;
        std::function<void()> make;  // makes At("out") and what it leads to
        int code;
        std::string written;  // the file that holds the trace afterwards
        std::string message;
    };
    const Case cases[] = {
        {"to a file",
         [&] {
             std::ofstream(At("old.jsonl")) << "old\n";
             fs::create_symlink("old.jsonl", At("out"));
         },
         0, "old.jsonl", ""},
        {"to a file not made yet", [&] { fs::create_symlink("sub/new.jsonl", At("out")); }, 0,
         "sub/new.jsonl", ""},
        {"to a link to a file not made yet",
         [&] {
             fs::create_symlink(At("sub/new.jsonl"), At("mid"));
             fs::create_symlink("mid", At("out"));
         },
         0, "sub/new.jsonl", ""},
        {"into a folder that is not there", [&] { fs::create_symlink("gone/new.jsonl", At("out")); }, 1, "",
         "out: cannot be written (No such file or directory; it links to " + At("gone/new.jsonl") + ")"},
        {"round in a loop",
         [&] {
             fs::create_symlink("out", At("back"));
             fs::create_symlink("back", At("out"));
         },
         1, "", "out: cannot be written (Too many levels of symbolic links)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        c.make();
        ProcessRun r = Shaqi("--frames 3 --trace " + At("out"));
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_symlink(At("out")));
        if (!c.written.empty()) {
            EXPECT_EQ(JsonLinesOf(At(c.written)).size(), 3u);
        }
        EXPECT_EQ(PartialFiles(dir), std::vector<std::string>{});
    }
}

// An output that cannot be written stops the run before its first frame, screenshots as much as
// the trace: nothing else is written and no frame is played for nothing.
TEST_F(RunOutputs, EveryOutputIsCheckedBeforeTheFirstFrame) {
    const std::string missing = At("missing") + "/";
    fs::create_directories(dir / "folder");
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--screenshot " + missing + "x.png", missing + "x.png: cannot be written"},
        {"--screenshot-at 5:" + missing + "y.png", missing + "y.png: cannot be written"},
        {"--screenshot-at 100000:" + missing + "late.png", missing + "late.png: cannot be written"},
        {"--screenshot " + At("folder"), At("folder") + ": cannot be written (it is a folder)"},
        {"--record " + missing + "r.json", missing + "r.json: cannot be written"},
        {"--perf " + missing + "p.csv", missing + "p.csv: cannot be written"},
        {"--audio-out " + missing + "a.wav", missing + "a.wav: cannot be written"},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi("--frames 240 --scene EndlessModeScene --trace " + At("t.jsonl") + " " + c.args);
        EXPECT_EQ(r.code, 1) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(SummaryLine(r.out), "") << c.args;
        EXPECT_FALSE(fs::exists(At("t.jsonl"))) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));  // folders are never made
    EXPECT_EQ(PartialFiles(dir), std::vector<std::string>{});
}

// --check-assets, --clip-sheet, --frame-data and --collider-dump run no game: an output, a script
// or a setting of a run given with them would be dropped without a word.
TEST(RunOptions, TheOptionsThatRunNoGameRefuseWhatTheyWouldIgnore) {
    struct Case {
        std::vector<const char*> argv;
        const char* refused;  // the option named in the error; null: accepted
    };
    const Case cases[] = {
        {{"--collider-dump", "--trace", "t.jsonl"}, "--trace"},
        {{"--collider-dump", "--screenshot", "x.png"}, "--screenshot"},
        {{"--collider-dump", "--record", "r.json"}, "--record"},
        {{"--frame-data", "--trace", "t.jsonl"}, "--trace"},
        {{"--frame-data", "Minion", "--screenshot-at", "3:x.png"}, "--screenshot-at"},
        {{"--clip-sheet", "Character/Player", "--out", "a.png", "--record", "r.json"}, "--record"},
        {{"--clip-sheet", "Character/Player", "--out", "a.png", "--perf", "p.csv"}, "--perf"},
        {{"--check-assets", "--trace", "t.jsonl"}, "--trace"},
        {{"--check-assets", "--input", "s.json"}, "--input"},
        {{"--check-assets", "--headless", "--audio-out", "a.wav"}, "--audio-out"},
        {{"--collider-dump", "--bot"}, "--bot"},
        {{"--frame-data", "--frames", "10"}, "--frames"},
        {{"--check-assets", "--frame-data"}, "--frame-data"},
        {{"--collider-dump", "--scene", "EndlessModeScene", "--size", "800x600", "--seed", "3", "--dt",
          "0.01", "--assets", "a", "--headless"},
         nullptr},
        {{"--clip-sheet", "Character/Player", "--out", "a.png", "--size", "900x400", "--assets", "a"},
         nullptr},
        {{"--frame-data", "Weapon1", "--json", "--headless"}, nullptr},
        {{"--check-assets", "--assets", "a"}, nullptr},
        // A bot's skill is nothing without the bot.
        {{"--bot-skill", "0.5"}, "--bot-skill"},
        {{"--bot", "--bot-skill", "0.5", "--trace", "t.jsonl", "--screenshot", "x.png"}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"shaqi"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        std::string shown;
        for (const char* a : c.argv) shown += std::string(" ") + a;
        app::AppOptions o;
        app::ParseResult r = app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
        if (!c.refused) {
            EXPECT_EQ(r.kind, app::ParseResult::Kind::Run) << shown << "\n" << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.err.rfind(std::string("shaqi: ") + c.refused + ": ", 0), 0u) << shown << "\n" << r.err;
    }
}
