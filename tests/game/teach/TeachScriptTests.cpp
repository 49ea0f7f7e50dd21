// The tutorial played from the main menu by tests/scripts/teach_all_lessons.json: all twelve lessons in
// their order, none skipped, with the lesson panel up; the last kill sends the player back to the menu
// with the tutorial marked as taught, and the endless button then starts the endless mode at once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TutorialRun {
    std::vector<std::string> scenes, stages;
    bool panelInTutorial = false, cue = false, taught = false;
};

TutorialRun Play(double seconds) {
    std::string trace = testing::TempDir() + "shaqi_teach_script_" + std::to_string(::getpid()) + ".jsonl";
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                      " --input " + SHAQI_SOURCE_DIR +
                      "/tests/scripts/teach_all_lessons.json --trace-every 6 --trace " + trace +
                      " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    TutorialRun run;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        std::string scene = j.at("scene");
        if (run.scenes.empty() || run.scenes.back() != scene) run.scenes.push_back(scene);
        for (auto& p : j.value("panels", nlohmann::json::array())) run.cue = run.cue || p == "TeachCue";
        run.taught = j.at("settings").value("haveBeenTaught", false);
        if (!j.contains("teach") || j["teach"].is_null()) continue;
        std::string stage = j["teach"]["stage"];
        if (run.stages.empty() || run.stages.back() != stage) run.stages.push_back(stage);
        for (auto& p : j.value("panels", nlohmann::json::array()))
            run.panelInTutorial = run.panelInTutorial || p == "TeachContentPanel";
    }
    std::remove(trace.c_str());
    return run;
}

}  // namespace

TEST(TeachScript, FromTheMenuThroughAllTwelveLessonsBackToTheMenuAndIntoTheEndlessMode) {
    TutorialRun run = Play(97);
    EXPECT_EQ(run.scenes, (std::vector<std::string>{"MainMenuScene", "TeachModeScene", "MainMenuScene",
                                                    "EndlessModeScene"}));
    EXPECT_TRUE(run.panelInTutorial);
    EXPECT_TRUE(run.taught);
    EXPECT_FALSE(run.cue) << "once taught, the endless button asks nothing";
    // Each lesson once, none skipped.
    EXPECT_EQ(run.stages,
              (std::vector<std::string>{"BasicAttack", "AdvanceAttack", "SwitchWeaponAndAttack",
                                        "DefenseAndMove", "DefenseFullCombo", "AttackToBreakEnemyShaqi",
                                        "Dodge", "Medicine", "PerfectParryNormal", "PerfectParryWhiteLight",
                                        "PerfectDodgeRedLight", "Fight"}));
}
