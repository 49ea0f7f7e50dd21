// The real endless arena: a scripted player kills three minions, each one stronger.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Long enough for the script's third kill and the next minion's start.
constexpr double kSeconds = 47;

struct KillRun {
    std::vector<int> levelEvents;      // payloads of the level event, in order
    std::vector<int> levels;           // the trace's level, each time it changes
    std::vector<float> maxHpPerLevel;  // the live minion's maximum health at each new level
    bool playerDied = false;
};

KillRun PlayScript(const std::string& script, double seconds) {
    std::string trace = testing::TempDir() + "shaqi_kills_" + std::to_string(::getpid()) + ".jsonl";
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --scene EndlessModeScene --seconds " +
                      std::to_string(seconds) + " --input " + SHAQI_SOURCE_DIR + "/tests/scripts/" + script +
                      " --trace " + trace + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    KillRun run;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        for (auto& e : j.value("events", nlohmann::json::array()))
            if (e["name"] == "更新无尽挑战层数") run.levelEvents.push_back(e["payload"].get<int>());
        if (j.contains("player") && j["player"]["state"] == "DieState") run.playerDied = true;
        if (!j.contains("endless")) continue;
        int level = j["endless"]["level"].get<int>();
        if (run.levels.empty() || run.levels.back() != level) {
            run.levels.push_back(level);
            run.maxHpPerLevel.push_back(-1);
        }
        // The level's own minion: the first live one traced once the level has changed.
        auto& minions = j["minions"];
        if (run.maxHpPerLevel.back() < 0 && !minions.empty())
            run.maxHpPerLevel.back() = minions[0]["maxHp"].get<float>();
    }
    std::remove(trace.c_str());
    return run;
}

}  // namespace

TEST(EndlessKills, ThreeKillsBringLevelsOneTwoThreeEachMinionHalfAgainStronger) {
    KillRun run = PlayScript("endless_three_kills.json", kSeconds);
    EXPECT_FALSE(run.playerDied);
    EXPECT_EQ(run.levelEvents, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(run.levels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(run.maxHpPerLevel, (std::vector<float>{100, 150, 225, 338}));
}
