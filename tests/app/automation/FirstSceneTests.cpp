// A scene given on the command line starts without the scene loader: it must still come up as a
// player sees it after a scene change, with its panels, and log no error once started.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunShaqi.h"
#include "support/Scratch.h"

namespace {

std::string RunShaqi(const std::string& args) {
    ProcessRun r = Shaqi(args);
    EXPECT_EQ(r.code, 0) << r.out;
    return r.out;
}

}  // namespace

TEST(FirstScene, ComesUpWithItsPanelsAndLogsNoErrorOnceStarted) {
    struct Case {
        std::string args;
        std::vector<std::string> panels;  // up at the end
        std::vector<std::string> absent;
        int frames;
    };
    const Case cases[] = {
        {"--scene MainMenuScene", {"MainMenuPanel"}, {"PlayerPanel", "EndlessPanel"}, 200},
        {"--scene TeachModeScene", {"PlayerPanel", "TeachContentPanel"}, {"EndlessPanel"}, 200},
        // The bot kills the first minion within the run: the plate must hear the level change.
        {"--scene EndlessModeScene --bot", {"PlayerPanel", "EndlessPanel"}, {"TeachContentPanel"}, 1200},
        {"--scene EndlessModeScene --touch", {"PlayerPanel", "EndlessPanel", "OperatePanel"}, {}, 200},
    };
    const std::string trace = ScratchPath("first_scene.jsonl").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunShaqi(c.args + " --frames " + std::to_string(c.frames) + " --trace " + trace);
        std::ifstream in(trace);
        nlohmann::json last;
        int errors = 0, level = 0;
        for (std::string text; std::getline(in, text);) {
            last = nlohmann::json::parse(text);
            if (last.contains("endless")) level = std::max(level, last["endless"]["level"].get<int>());
            // The HUD's events raised before it is up are the game's way in its first frames.
            if (last["frame"].get<int>() <= 30) continue;
            for (auto& log : last["logs"]) {
                if (log["level"] != "error") continue;
                ++errors;
                ADD_FAILURE() << "frame " << last["frame"] << ": " << log["text"];
            }
        }
        auto panels = last["panels"].get<std::vector<std::string>>();
        for (auto& p : c.panels) EXPECT_NE(std::find(panels.begin(), panels.end(), p), panels.end()) << p;
        for (auto& p : c.absent) EXPECT_EQ(std::find(panels.begin(), panels.end(), p), panels.end()) << p;
        if (c.args.find("--bot") != std::string::npos) {
            EXPECT_GE(level, 1);
        }
        EXPECT_EQ(errors, 0);
    }
    std::remove(trace.c_str());
}
