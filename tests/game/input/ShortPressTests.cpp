#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/EmptyArena.h"
#include "support/RunShaqi.h"
#include "support/Scratch.h"

// A tap shorter than a frame, as a quick finger makes it on a key, a mouse button or a pad button:
// the game plays it through the input script at the usual frame rates, and each tap attacks.
namespace {

using Json = nlohmann::json;

struct Tap {
    const char* device;
    double at;  // seconds; let go 4 ms later
    Json down, up;
};

Json Event(double t, Json e) {
    e["t"] = t;
    return e;
}

}  // namespace

TEST(ShortPress, ATapBetweenTwoFramesAttacksOnEveryDevice) {
    const Tap taps[] = {
        {"key J", 1.001, {{"key", "j"}, {"down", true}}, {{"key", "j"}, {"down", false}}},
        {"mouse left",
         2.501,
         {{"mouse", "leftButton"}, {"down", true}},
         {{"mouse", "leftButton"}, {"down", false}}},
        {"pad X", 4.001, {{"pad", "buttonWest"}, {"down", true}}, {{"pad", "buttonWest"}, {"down", false}}},
    };
    Json events = Json::array();
    for (const Tap& tap : taps) {
        events.push_back(Event(tap.at, tap.down));
        events.push_back(Event(tap.at + 0.004, tap.up));
    }
    const std::string script = ScratchPath("shaqi_short_press.json").string();
    std::ofstream(script) << Json{{"events", events}}.dump();

    for (int fps : {30, 60, 120}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const std::string trace = ScratchPath("shaqi_short_press.jsonl").string();
        ProcessRun run =
            Shaqi("--assets " + EmptyArenaRoot() + " --scene EndlessModeScene --seconds 5.5 --dt " +
                  std::to_string(1.0 / fps) + " --input " + script + " --trace " + trace);
        ASSERT_EQ(run.code, 0) << run.out;
        std::vector<Json> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        std::remove(trace.c_str());
        ASSERT_FALSE(lines.empty());

        for (const Tap& tap : taps) {
            // The first frame that starts after the tap is the one that sees it.
            double attackedAt = -1;
            for (const Json& j : lines) {
                double t = j["realTime"].get<double>();
                if (t < tap.at || t > tap.at + 0.2) continue;
                if (j["player"]["anim"] == "Character/Player/Weapon1/Light1") {
                    attackedAt = t;
                    break;
                }
            }
            EXPECT_GE(attackedAt, tap.at) << tap.device << ": the tap was lost";
        }
    }
    std::remove(script.c_str());
}
