// A recording carries what its run was made with: a replay plays it again as it was, whatever the
// command line leaves out, and refuses a setting that differs from the recording's. Recordings
// made before the settings were kept (seed, frame time and frame times only) still replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunShaqi.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

class Replays : public testing::Test {
protected:
    void SetUp() override {
        dir = ScratchPath("replays");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string At(const std::string& name) const { return (dir / name).string(); }
    // The recording at `from` with its header keys `drop` left out, as `to`.
    void WithoutKeys(const std::string& from, const std::string& to,
                     std::initializer_list<const char*> drop) {
        nlohmann::json doc = nlohmann::json::parse(std::ifstream(from));
        for (const char* key : drop) doc.erase(key);
        std::ofstream(to) << doc.dump();
    }
    fs::path dir;
};

}  // namespace

TEST_F(Replays, ARecordingCarriesTheSettingsThatShapeTheRunAndRefusesOthers) {
    // Every setting differs from its default, and each changes what the run simulates.
    const std::string settings =
        "--scene EndlessModeScene --size 1920x1080 --touch --bot --bot-skill 0.6 --debug --seed 11 --dt 0.01";
    const std::string rec = At("rec.json"), plain = At("plain.json");
    ProcessRun made = Shaqi(settings + " --random-input 4 --frames 400 --record " + rec);
    ASSERT_EQ(made.code, 0) << made.out;
    const std::string summary = SummaryLine(made.out);
    ASSERT_NE(summary, "");
    ProcessRun madePlain = Shaqi("--scene EndlessModeScene --random-input 4 --frames 200 --record " + plain);
    ASSERT_EQ(madePlain.code, 0) << madePlain.out;
    struct Case {
        std::string args;
        int code;
        std::string said;  // in the output; empty: the replay ends as the recorded run did
    };
    const Case cases[] = {
        {"--replay " + rec + " --frames 400", 0, ""},
        {"--replay " + rec, 0, ""},  // it ends where the recorded run did
        {"--replay " + rec + " " + settings + " --frames 400", 0, ""},
        {"--replay " + rec + " --frames 100", 0, "summary: frames=100 scene=EndlessModeScene"},
        {"--replay " + rec + " --size 1280x720", 2,
         "--size 1280x720 conflicts with the recording " + rec + ", made at 1920x1080"},
        {"--replay " + rec + " --scene MainMenuScene", 2,
         "--scene MainMenuScene conflicts with the recording " + rec + ", made in EndlessModeScene"},
        {"--replay " + rec + " --seed 12", 2,
         "--seed 12 conflicts with the recording " + rec + ", made with the seed 11"},
        {"--replay " + rec + " --dt 0.02", 2,
         "--dt 0.02 conflicts with the recording " + rec +
             ", made with a frame time of 0.01: a replay runs as it was "
             "recorded (leave --dt out)"},
        {"--replay " + rec + " --bot-skill 0.5", 2,
         "--bot-skill 0.5 conflicts with the recording " + rec + ", made with the bot's skill at 0.6"},
        {"--replay " + plain + " --touch", 2,
         "--touch conflicts with the recording " + plain + ", made without the touch panel"},
        {"--replay " + plain + " --bot", 2,
         "--bot conflicts with the recording " + plain + ", made without the bot"},
        {"--replay " + plain + " --debug", 2, "made without the debugging keys"},
        {"--replay " + plain + " --bot-skill 0.5", 2,
         "--bot-skill needs --bot, and the recording " + plain + " was made without the bot"},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        if (c.said.empty()) {
            EXPECT_EQ(SummaryLine(r.out), summary) << c.args << "\n" << r.out;
        } else {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << "\n" << r.out;
        }
        if (c.code != 0) {
            EXPECT_EQ(SummaryLine(r.out), "") << c.args;
        }
    }
}

// A recording of the old form replays with the settings the command line gives, as it always did;
// a file without its seed or its frame time is not a recording at all.
TEST_F(Replays, RecordingsWithoutSettingsReplayAsBeforeAndOnesWithoutTheirHeaderAreRefused) {
    const std::string settings = "--scene EndlessModeScene --size 1920x1080 --touch";
    const std::string rec = At("rec.json");
    ProcessRun made = Shaqi(settings + " --seed 5 --random-input 8 --frames 300 --record " + rec);
    ASSERT_EQ(made.code, 0) << made.out;
    WithoutKeys(rec, At("old.json"), {"options", "frames"});
    WithoutKeys(rec, At("noseed.json"), {"seed"});
    WithoutKeys(rec, At("nodt.json"), {"dt"});
    struct Case {
        std::string args;
        int code;
        std::string said;  // empty: the same summary as the recorded run
    };
    const Case cases[] = {
        {"--replay " + At("old.json") + " --frames 300 " + settings, 0, ""},
        {"--replay " + At("old.json") + " --frames 300 " + settings + " --seed 5", 0, ""},
        {"--replay " + At("old.json") + " --frames 300 " + settings + " --seed 6", 2,
         "--seed 6 conflicts with the recording " + At("old.json") + ", made with the seed 5"},
        {"--replay " + At("noseed.json") + " --frames 300", 2,
         At("noseed.json") + ": not a recording: it has no \"seed\" (a recording has \"seed\" and \"dt\")"},
        {"--replay " + At("nodt.json") + " --frames 300", 2,
         At("nodt.json") + ": not a recording: it has no \"dt\""},
    };
    for (const Case& c : cases) {
        ProcessRun r = Shaqi(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        if (c.said.empty()) {
            EXPECT_EQ(SummaryLine(r.out), SummaryLine(made.out)) << c.args << "\n" << r.out;
        } else {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << c.args << "\n" << r.out;
        }
    }
}
