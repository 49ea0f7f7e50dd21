/*
 * Runs the built game as a child process with a script of touches and judges it by the trace it
 * leaves behind. The trace is read back as one JSON object per line. A table of steps then pairs
 * the time of each touch with a test of the game state that must soon follow. A last pass over the
 * same lines checks the longest attack chain and which buttons were pressed at all.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/EmptyArena.h"

// The endless arena (without its minion) played with touches only (tests/scripts/endless_touch.json):
// every action of the touch panel shows in the trace shortly after its button is touched.
namespace {

using Json = nlohmann::json;

// The process id in the trace's name keeps test processes running side by side from overwriting
// each other's file. A failed run is recorded with its command but does not stop here, as a fatal
// assertion cannot be used in a function that returns a value. If no trace was written the result
// is empty, so callers must check its size.
std::vector<Json> Play(const std::string& script, double seconds) {
    std::string trace = testing::TempDir() + "shaqi_touch_" + std::to_string(::getpid()) + ".jsonl";
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --touch --assets " + EmptyArenaRoot() +
                      " --scene EndlessModeScene --seconds " + std::to_string(seconds) + " --input " +
                      SHAQI_SOURCE_DIR + "/tests/scripts/" + script + " --trace " + trace +
                      " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Json> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    std::remove(trace.c_str());
    return lines;
}

bool HasPanel(const Json& line, const std::string& name) {
    for (const auto& p : line.value("panels", Json::array()))
        if (p == name) return true;
    return false;
}

}  // namespace

TEST(TouchScript, EveryButtonOfTheTouchPanelTakesEffect) {
    auto run = Play("endless_touch.json", 15);
    // Also guards the call of front() below, which is undefined on an empty vector.
    ASSERT_GT(run.size(), 1700u);
    const float groundY = run.front()["player"]["y"].get<float>();
    const std::string w1 = "Character/Player/Weapon1/";
    auto state = [](const Json& j) { return j["player"]["state"].get<std::string>(); };
    auto anim = [](const Json& j) { return j["player"]["anim"].get<std::string>(); };
    auto inputX = [](const Json& j) { return j["player"]["inputX"].get<float>(); };
    // The key is looked for first because operator[] on a const Json must not be given a missing
    // key. A line without a touch section counts as not blocked.
    auto blocked = [](const Json& j) { return j.contains("touch") && j["touch"]["blocked"] == true; };
    struct Step {
        const char* what;
        double touchedAt;  // seconds of real time
        std::function<bool(const Json&)> shows;
    };
    const Step steps[] = {
        {"walk right", 0.5, [&](const Json& j) { return state(j) == "MoveState" && inputX(j) == 1; }},
        {"first light", 2.0, [&](const Json& j) { return anim(j) == w1 + "Light1"; }},
        {"second light", 2.22, [&](const Json& j) { return anim(j) == w1 + "Light2"; }},
        {"third light", 2.53, [&](const Json& j) { return anim(j) == w1 + "Light3"; }},
        {"heavy", 3.6, [&](const Json& j) { return anim(j) == w1 + "Heavy1"; }},
        {"guard up", 5.0,
         [&](const Json& j) { return state(j) == "ParryState" && j["player"]["isParrying"] == true; }},
        {"guard down", 5.8,
         [&](const Json& j) { return state(j) != "ParryState" && j["player"]["isParrying"] == false; }},
        {"dodge", 6.5, [&](const Json& j) { return state(j) == "DodgeState"; }},
        {"jump", 7.5, [&](const Json& j) { return j["player"]["y"].get<float>() > groundY + 2; }},
        {"medicine", 8.5, [&](const Json& j) { return state(j) == "MedicineState"; }},
        {"weapon switch", 10.5, [&](const Json& j) { return j["player"]["weapon"] == "Weapon2"; }},
        {"pause", 12.0,
         [&](const Json& j) { return j["timeScale"] == 0 && HasPanel(j, "SettingPanel") && blocked(j); }},
        {"resume", 13.05,
         [&](const Json& j) { return j["timeScale"] == 1 && !HasPanel(j, "SettingPanel") && !blocked(j); }},
        {"walk left", 13.5, [&](const Json& j) { return state(j) == "MoveState" && inputX(j) == -1; }},
    };
    // Every step searches the run from its start but skips lines earlier than its touch. The
    // dodge, touched at 6.5 s, must show by 6.6 s. If nothing matches, seen stays at -1 and the
    // first expectation names the step.
    for (const Step& step : steps) {
        double seen = -1;
        for (const Json& j : run) {
            double t = j["realTime"].get<double>();
            if (t + 1e-6 >= step.touchedAt && step.shows(j)) {
                seen = t;
                break;
            }
        }
        EXPECT_GE(seen, step.touchedAt) << step.what << " never shows";
        EXPECT_LE(seen, step.touchedAt + 0.1) << step.what;
    }

    std::string longest;
    std::set<std::string> pressed;
    for (const Json& j : run) {
        std::string chain = j["player"]["comboString"].get<std::string>();
        if (chain.size() > longest.size()) longest = chain;
        if (j.contains("touch"))
            for (const auto& b : j["touch"]["buttons"])
                if (b["pressed"] == true) pressed.insert(b["playerInput"].get<std::string>());
    }
    // Three light attacks give one "0" each. The set merges repeated presses, and comparing it
    // whole also fails on a button that should not have been pressed.
    EXPECT_EQ(longest, "000");
    EXPECT_EQ(pressed, (std::set<std::string>{"MoveLeft", "MoveRight", "LightAttack", "HeavyAttack", "Parry",
                                              "Jump", "Dodge", "Medicine", "SwitchWeapon", "Setting"}));
}
