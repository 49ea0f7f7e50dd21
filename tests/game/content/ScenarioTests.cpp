#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/EmptyArena.h"
#include "support/Scratch.h"

// Whole runs of the real levels, driven by the input scripts under tests/scripts.
namespace {

struct Sample {
    int frame;
    std::string state, clip;
    float x, y;
    bool grounded;
    std::string anim, comboString;
    bool isParrying = false;
    size_t attacking = 0;  // fighters in their attack state
    float hp = 0;
    std::vector<std::string> minionStates;
    std::vector<float> minionYs;
    std::optional<float> cameraY;
};

// `options` go to the binary as they are (another resource root, a sparser trace).
std::vector<Sample> Play(const std::string& scene, const std::string& script, double seconds,
                         const std::string& options = "", std::string* finalScene = nullptr) {
    std::string trace = testing::TempDir() + "shaqi_scenario_" + std::to_string(::getpid()) + ".jsonl";
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --scene " + scene + " --seconds " +
                      std::to_string(seconds) + " --input " + SHAQI_SOURCE_DIR + "/tests/scripts/" + script +
                      " " + options + " --trace " + trace + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Sample> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (finalScene) *finalScene = j["scene"].get<std::string>();
        if (!j.contains("player")) continue;
        auto& p = j["player"];
        out.push_back({j["frame"].get<int>(),
                       p["state"].get<std::string>(),
                       p["clip"].get<std::string>(),
                       p["x"].get<float>(),
                       p["y"].get<float>(),
                       p["grounded"].get<bool>(),
                       p["anim"].get<std::string>(),
                       p["comboString"].get<std::string>(),
                       p["isParrying"].get<bool>(),
                       j.value("attacking", nlohmann::json::array()).size(),
                       p["hp"].get<float>(),
                       {},
                       {},
                       std::nullopt});
        for (auto& m : j.value("minions", nlohmann::json::array())) {
            out.back().minionStates.push_back(m["state"].get<std::string>());
            out.back().minionYs.push_back(m["y"].get<float>());
        }
        if (j.contains("camera")) out.back().cameraY = j["camera"]["y"].get<float>();
    }
    std::remove(trace.c_str());
    return out;
}

int FirstFrame(const std::vector<Sample>& run, const std::string& state, int from = 0) {
    for (auto& s : run)
        if (s.frame >= from && s.state == state) return s.frame;
    return -1;
}

}  // namespace

TEST(Scenario, EndlessArenaWalkRunDodgeJump) {
    auto run = Play("EndlessModeScene", "endless_locomotion.json", 5.5, "--assets " + EmptyArenaRoot());
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.front().state, "IdleState");
    int move = FirstFrame(run, "MoveState");
    int running = FirstFrame(run, "RunState");
    ASSERT_GT(move, 0);
    ASSERT_GT(running, move);
    // Walking turns into running after about a second without a target.
    EXPECT_NEAR((running - move) / 120.0, 1.0, 0.1);
    int dodge = FirstFrame(run, "DodgeState");
    EXPECT_NEAR(dodge / 120.0, 3.0, 0.1);  // Space
    int air = FirstFrame(run, "FallState", dodge);
    EXPECT_NEAR(air / 120.0, 4.0, 0.1);        // W jumps ...
    EXPECT_EQ(run.back().state, "IdleState");  // ... and lands
    EXPECT_TRUE(run.back().grounded);
    float peak = 0;
    for (auto& s : run)
        if (s.frame >= air) peak = std::max(peak, s.y - run.front().y);
    EXPECT_GT(peak, 8);
}

TEST(Scenario, TutorialDropEndsInAHeavyLanding) {
    auto run = Play("TeachModeScene", "teach_heavy_landing.json", 11);
    ASSERT_FALSE(run.empty());
    bool onLedge = false, heavy = false;
    for (auto& s : run) {
        onLedge = onLedge || (s.grounded && s.x > 330 && s.x < 450 && s.y > run.front().y + 5);
        heavy = heavy || (onLedge && s.clip == "Land" && s.y < run.front().y - 30);
    }
    EXPECT_TRUE(onLedge) << "the jump should reach the ledge";
    EXPECT_TRUE(heavy) << "the drop into the arena should land with the heavy landing clip";
}

TEST(Scenario, EndlessChainThenHeavyThenGuard) {
    auto run = Play("EndlessModeScene", "endless_combo_parry.json", 5.5, "--assets " + EmptyArenaRoot());
    ASSERT_FALSE(run.empty());
    // The attack records in the order they played, and the chain string they built.
    std::vector<std::string> attacks;
    std::string longest;
    for (auto& s : run) {
        if (s.state != "AttackState") continue;
        EXPECT_EQ(s.attacking, 1u);
        if (attacks.empty() || attacks.back() != s.anim) attacks.push_back(s.anim);
        if (s.comboString.size() > longest.size()) longest = s.comboString;
    }
    const std::string w1 = "Character/Player/Weapon1/";
    EXPECT_EQ(attacks,
              (std::vector<std::string>{w1 + "Light1", w1 + "Light2", w1 + "Light3", w1 + "Heavy1"}));
    EXPECT_EQ(longest, "000");
    // J three times in rhythm from 1 s, K at 2.6 s, S held from 4 s to 4.8 s.
    int guard = FirstFrame(run, "ParryState");
    EXPECT_NEAR(guard / 120.0, 4.0, 0.05);
    int idle = FirstFrame(run, "IdleState", guard);
    EXPECT_NEAR(idle / 120.0, 4.8, 0.05);
    for (auto& s : run)
        if (s.frame >= guard && s.frame < idle) {
            EXPECT_TRUE(s.isParrying);
            EXPECT_EQ(s.state, "ParryState");
        }
    EXPECT_EQ(run.back().attacking, 0u);
}

// Through a fight's hits, each with its shake and hit-stop, the view stays on the fighters: the
// camera's height stays between theirs, give or take a shake.
TEST(Scenario, TheCameraStaysOnTheFightersThroughHitsAndHitStops) {
    auto run = Play("EndlessModeScene", "endless_three_kills.json", 10);
    ASSERT_FALSE(run.empty());
    int checked = 0;
    for (auto& s : run) {
        if (s.frame < 120 || !s.cameraY || s.minionYs.empty()) continue;  // the camera settles first
        const float low = std::min(s.y, *std::min_element(s.minionYs.begin(), s.minionYs.end()));
        const float high = std::max(s.y, *std::max_element(s.minionYs.begin(), s.minionYs.end()));
        ASSERT_GE(*s.cameraY, low - 2) << "frame " << s.frame;
        ASSERT_LE(*s.cameraY, high + 2) << "frame " << s.frame;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST(Scenario, TheMinionKillsAnIdlePlayerAndTheGameGoesBackToTheMenu) {
    std::string last;
    auto run = Play("EndlessModeScene", "endless_idle_death.json", 40, "--trace-every 6", &last);
    ASSERT_FALSE(run.empty());
    int attack = -1, dead = -1;
    float lowest = -1;  // health is filled once the fight's panels show; from then on it only falls
    for (auto& s : run) {
        if (attack < 0 && std::count(s.minionStates.begin(), s.minionStates.end(), "AttackState"))
            attack = s.frame;
        if (lowest < 0 && s.hp > 0) lowest = s.hp;
        if (lowest < 0) continue;
        EXPECT_LE(s.hp, lowest) << "frame " << s.frame;
        lowest = std::min(lowest, s.hp);
        if (s.hp <= 0 && dead < 0) dead = s.frame;  // to within the trace's six frames
    }
    ASSERT_GT(attack, 0) << "the minion never attacked";
    ASSERT_GT(dead, attack) << "the player never died";
    // A fair fight even for a player who does nothing: no kill in a combo or two, no stalemate.
    EXPECT_GT(dead / 120.0, 15.0);
    EXPECT_LT(dead / 120.0, 40.0);
    EXPECT_EQ(last, "MainMenuScene");
}

// Each chain the tutorial asks of a weapon, played in the arena without its minion: the attack
// records in the order they played and the chain string they built, one entry per stretch of the
// attack state.
TEST(Scenario, EndlessTutorialChainsOfBothWeapons) {
    struct Chain {
        std::string combo;
        std::vector<std::string> records;
    };
    const std::string w1 = "Character/Player/Weapon1/", w2 = "Character/Player/Weapon2/";
    struct Case {
        const char* script;
        double seconds;
        std::vector<Chain> chains;
    } cases[] = {
        {"endless_missions_weapon1.json",
         24,
         {{"0000", {w1 + "Light1", w1 + "Light2", w1 + "Light3", w1 + "Light4"}},
          {"011", {w1 + "Light1", w1 + "Launch", w1 + "Heavy3"}},
          {"0011", {w1 + "Light1", w1 + "Light2", w1 + "Heavy2", w1 + "Heavy3"}},
          {"00011", {w1 + "Light1", w1 + "Light2", w1 + "Light3", w1 + "Launch", w1 + "Heavy3"}},
          {"111", {w1 + "Heavy1", w1 + "Heavy2", w1 + "Heavy3"}}}},
        // E during weapon 1's first cut draws weapon 2 with a cut of its own; the four heavies come
        // first, from the full gauge.
        {"endless_missions_weapon2.json",
         27,
         {{"0", {w1 + "Light1", w2 + "Light1"}},
          {"1111", {w2 + "Heavy1", w2 + "Heavy2", w2 + "Heavy3", w2 + "Heavy4"}},
          {"0000", {w2 + "Light1", w2 + "Light2", w2 + "Light3", w2 + "Light4"}},
          {"011", {w2 + "Light1", w2 + "Heavy2", w2 + "Heavy4"}},
          {"0011", {w2 + "Light1", w2 + "Light2", w2 + "Heavy3", w2 + "Heavy4"}}}},
    };
    for (const Case& c : cases) {
        auto run = Play("EndlessModeScene", c.script, c.seconds, "--assets " + EmptyArenaRoot());
        ASSERT_FALSE(run.empty()) << c.script;
        std::vector<Chain> played;
        bool inAttack = false;
        for (auto& s : run) {
            if (s.state != "AttackState") {
                inAttack = false;
                continue;
            }
            if (!inAttack) played.push_back({});
            inAttack = true;
            Chain& ch = played.back();
            if (ch.records.empty() || ch.records.back() != s.anim) ch.records.push_back(s.anim);
            if (s.comboString.size() > ch.combo.size()) ch.combo = s.comboString;
        }
        ASSERT_EQ(played.size(), c.chains.size()) << c.script;
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i].combo, c.chains[i].combo) << c.script << " chain " << i;
            EXPECT_EQ(played[i].records, c.chains[i].records) << c.script << " chain " << i;
        }
        EXPECT_EQ(run.back().state, "IdleState") << c.script;
    }
}
