// `shaqi --frame-data`: read back as JSON from the built game, the attacks of both weapons keep the
// rules of fair play, and the heavy blade is the heavier weapon.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RunShaqi.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Its standard output alone: the frame data is read from it.
ProcessRun ShaqiStdout(const std::string& args) {
    // A single log line from standard error mixed into the output would make the JSON parse throw.
    return RunCommand(std::string(SHAQI_BINARY) + " " + args + " 2>/dev/null");
}

// Throws if `t` is null or has no "seconds", so callers check the fields that may be null before
// they come here.
double Seconds(const nlohmann::json& t) {
    return t.at("seconds").get<double>();
}

}  // namespace

TEST(FrameData, EveryAttackIsFairAndTheBladeIsHeavier) {
    ProcessRun o = ShaqiStdout("--frame-data --json");
    ASSERT_EQ(o.code, 0) << o.out;
    auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j.at("frameRate"), 120);
    // Running totals for one weapon and attack type, divided by `n` later because the weapons may
    // have different numbers of attacks.
    struct Sum {
        double startup = 0, total = 0, damage = 0, impulse = 0;
        int n = 0;
    };
    std::map<std::string, Sum> sums;  // weapon + type
    for (auto& a : j.at("attacks")) {
        const std::string where = a.at("record").get<std::string>();
        ASSERT_FALSE(a.at("startup").is_null()) << where << " never opens a hit volume";
        const double startup = Seconds(a["startup"]), active = Seconds(a["active"]);
        EXPECT_GE(startup, 0.05) << where << ": a blow with no anticipation";
        EXPECT_GT(active, 0) << where;
        // The three phases must fill the whole attack with no gap or overlap; the millisecond of
        // slack covers rounding in the printed seconds.
        EXPECT_NEAR(startup + active + Seconds(a["recovery"]), Seconds(a["total"]), 1e-3) << where;
        // Adding 0.5 before the cut rounds to the nearest frame: 0.104 s is 12.48 frames, which
        // becomes 12.98 and then 12.
        EXPECT_EQ(a["startup"]["frames"].get<int>(), int(startup * 120 + 0.5)) << where;
        // An enemy's guard meets the telegraph before the blade.
        ASSERT_FALSE(a.at("tell").is_null()) << where;
        EXPECT_LT(Seconds(a["tell"]), startup) << where;
        const std::string weapon = a.at("weapon"), type = a.at("atkType");
        // Attacks of other weapons have passed the fairness checks by now and are only kept out of
        // the averages.
        if (weapon != "Weapon1" && weapon != "Weapon2") continue;
        if (type != "Light" && type != "Heavy") continue;
        Sum& s = sums[weapon + type];
        s.startup += startup, s.total += Seconds(a["total"]);
        s.damage += a.at("damage").get<int>(), s.impulse += a.at("impulse").get<int>();
        ++s.n;
    }
    for (const char* type : {"Light", "Heavy"}) {
        // A missing key yields a zeroed Sum, so the checks on `n` must come before the divisions.
        const Sum &w1 = sums[std::string("Weapon1") + type], &w2 = sums[std::string("Weapon2") + type];
        ASSERT_GT(w1.n, 0) << type;
        ASSERT_GT(w2.n, 0) << type;
        EXPECT_GT(w2.startup / w2.n, w1.startup / w1.n) << type << ": the blade should wind up longer";
        EXPECT_GT(w2.total / w2.n, w1.total / w1.n) << type;
        EXPECT_GT(w2.damage / w2.n, w1.damage / w1.n) << type;
        EXPECT_GT(w2.impulse / w2.n, w1.impulse / w1.n) << type;
    }
}

TEST(FrameData, OneWeaponTablesAndBadRequests) {
    ProcessRun one = ShaqiStdout("--frame-data Weapon2 --json");
    ASSERT_EQ(one.code, 0);
    auto j = nlohmann::json::parse(one.out);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(j.at("attacks").empty());
    for (auto& a : j["attacks"]) EXPECT_EQ(a.at("weapon"), "Weapon2");
    ProcessRun table = ShaqiStdout("--frame-data Weapon1");
    ASSERT_EQ(table.code, 0);
    EXPECT_NE(table.out.find("| Weapon1 | Light1 "), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("Weapon2"), std::string::npos);
    // Both must exit with 2: a weapon that does not exist, and --json without --frame-data.
    struct Bad {
        const char* args;
        int code;
    } bad[] = {{"--frame-data NoSuchWeapon", 2}, {"--json", 2}};
    for (const Bad& b : bad) EXPECT_EQ(ShaqiStdout(b.args).code, b.code) << b.args;
}

TEST(FrameData, TheMinionsLightsShowBeforeItsBlueAndRedBlowsOnly) {
    ProcessRun o = ShaqiStdout("--frame-data Minion --json");
    ASSERT_EQ(o.code, 0) << o.out;
    const auto j = nlohmann::json::parse(o.out);
    int lit = 0;
    for (auto& a : j.at("attacks")) {
        const std::string where = a.at("record"), type = a.at("atkType");
        EXPECT_EQ(a.at("weapon"), "Minion") << where;
        const bool telegraphed = type == "Blue" || type == "Red";
        // Checks both directions: a Blue or Red blow must have a light, and any other type must
        // have none.
        ASSERT_EQ(!a.at("light").is_null(), telegraphed) << where;
        if (!telegraphed) continue;
        ++lit;
        // A light at 0.2 s before a hit at 0.6 s leaves 0.4 s, which is enough.
        EXPECT_GE(Seconds(a["startup"]) - Seconds(a["light"]), 0.3) << where << ": too little time to react";
    }
    // Without this, a Minion with no Blue or Red attacks would pass unnoticed.
    EXPECT_GE(lit, 2);
}
