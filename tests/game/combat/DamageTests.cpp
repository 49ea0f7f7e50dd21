/*
 * Checks the damage formula on plain values, without building a fighter, along with the character
 * numbering, the hit direction and the rounding helper. The formula takes its spread and critical
 * roll from the shared random generator, so a test first replays both draws from a seed, then
 * seeds again and calls the formula. Without the second seeding the formula would get later draws
 * than the ones the expected values use. The spread's width is shared state as well, and the
 * replayed range of 0.8 to 1.2 holds only while the multiplier is 0.2.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/Scripts/Utility/CombatTypes.h"
#include "game/Scripts/Utility/DamageCalculator.h"
#include "game/Scripts/Utility/NumUtils.h"

using namespace game;

namespace {
// The six values all differ, so a result built from the wrong field shows up.
WeaponBaseValues Weapon() {
    WeaponBaseValues w;
    w.lightAttackBasicDamage = 10;
    w.heavyAttackBasicDamage = 30;
    w.lightAttackBasicImpulse = 5;
    w.heavyAttackBasicImpulse = 20;
    w.lightAttackBasicRepel = 2;
    w.heavyAttackBasicRepel = 8;
    return w;
}
// The two draws the formula makes, replayed from the same seed.
std::pair<float, float> Draws(uint64_t seed) {
    // The order matters: the formula draws the spread first and the roll second, and swapping them
    // here would give other numbers for the same seed.
    engine::Random::Seed(seed);
    float spread = engine::Random::Range(0.8f, 1.2f);
    float roll = engine::Random::Value();
    return {spread, roll};
}
}  // namespace

TEST(Combat, CharacterIndexSkipsP) {
    // O keeps its place in the alphabet counted from zero. From Q on the numbers are one lower, so
    // Q is 15 and Z is 24.
    EXPECT_EQ(static_cast<int>(CharacterIndex::O), 14);
    EXPECT_EQ(static_cast<int>(CharacterIndex::Q), 15);
    EXPECT_EQ(static_cast<int>(CharacterIndex::Z), 24);
    EXPECT_STREQ(engine::EnumName(CharacterIndex::Q), "Q");
}

TEST(Combat, HitedDirFacesTheAttacker) {
    EXPECT_EQ(HitedDir(5, 5), -1);  // level with the attacker counts as right of it
    // The receiver's x comes first, the attacker's second. At 6 against 5 the attacker is on the
    // left, hence -1.
    EXPECT_EQ(HitedDir(6, 5), -1);
    EXPECT_EQ(HitedDir(4, 5), 1);
}

TEST(Combat, DamageFollowsTheFormula) {
    struct Case {
        AttackType type;
        int addedDamage;
        int overrideDamage, overrideImpulse, overrideRepel;
        float baseD, baseI, baseR;
    };
    // The last three columns are the values before the spread. A light gives 10 + 2 = 12, the
    // other types use the heavy 30, 20 and 8, and an override of 0 means none.
    const Case cases[] = {
        {AttackType::Light, 2, 0, 0, 0, 12, 5, 2},
        {AttackType::Heavy, 0, 0, 0, 0, 30, 20, 8},
        {AttackType::Shadow, 0, 0, 0, 0, 30, 20, 8},
        {AttackType::Blue, 0, 0, 0, 0, 30, 20, 8},
        {AttackType::Red, 0, 0, 0, 0, 30, 20, 8},
        {AttackType::Light, 2, 50, 0, 0, 50, 5, 2},  // an override replaces weapon and animation
        {AttackType::Light, 2, -4, 0, 3, -4, 5, 3},  // negative overrides are taken as they are
    };
    for (const Case& c : cases) {
        AttackValues a;
        a.atkType = c.type;
        a.addedDamage = c.addedDamage;
        auto [spread, roll] = Draws(77);
        engine::Random::Seed(77);
        DamageResult r = DamageCalculator::CalculatDamage(Weapon(), a, c.overrideDamage, c.overrideImpulse,
                                                          c.overrideRepel);
        EXPECT_EQ(r.finalDamage, static_cast<int32_t>(spread * c.baseD)) << static_cast<int>(c.type);
        EXPECT_EQ(r.finalImpulse, static_cast<int32_t>(spread * c.baseI));
        EXPECT_EQ(r.finalRepel, static_cast<int32_t>(spread * c.baseR));
        EXPECT_FALSE(r.isCritical);
        (void)roll;
    }
}

TEST(Combat, CriticalsMultiplyDamageOnly) {
    AttackValues a;
    a.criticalChance = 1;
    a.criticalDamage = 1.5f;
    int crits = 0;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        auto [spread, roll] = Draws(seed);
        engine::Random::Seed(seed);
        DamageResult r = DamageCalculator::CalculatDamage(Weapon(), a, 0, 0, 0);
        // A roll of exactly 1 is left out, as it is not below the chance of 1.
        if (roll < 1) {
            EXPECT_TRUE(r.isCritical);
            EXPECT_EQ(r.finalDamage, static_cast<int32_t>(spread * 10 * 1.5f));
            ++crits;
        }
        EXPECT_EQ(r.finalImpulse, static_cast<int32_t>(spread * 5));
    }
    // Keeps the loop from passing with its guarded checks hardly ever run.
    EXPECT_GT(crits, 45);
    a.criticalChance = 0;
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        engine::Random::Seed(seed);
        EXPECT_FALSE(DamageCalculator::CalculatDamage(Weapon(), a, 0, 0, 0).isCritical);
    }
}

TEST(Combat, ResultsTruncateAndRoundingIsHalfAwayFromZero) {
    WeaponBaseValues w;
    w.lightAttackBasicDamage = 1;
    AttackValues a;
    DamageCalculator::baseDamageMultiplier = 0.01f;  // spread within [0.99, 1.01]: 1 × 0.99 truncates to 0
    bool sawZero = false;
    for (uint64_t seed = 1; seed < 200 && !sawZero; ++seed) {
        auto [spread, roll] = Draws(seed);
        (void)roll;
        engine::Random::Seed(seed);
        // The replayed spread is on the wide range, but the same draw is below 1 on both: 0.9
        // there is 0.995 here, and 1 × 0.995 truncates to 0.
        if (spread < 1) sawZero = DamageCalculator::CalculatDamage(w, a, 0, 0, 0).finalDamage == 0;
    }
    // Restored before the check, because the multiplier is static and other tests replay the 0.2
    // range.
    DamageCalculator::baseDamageMultiplier = 0.2f;
    EXPECT_TRUE(sawZero);
    EXPECT_EQ(NumUtils::TraditionalRound(2.5f), 3);
    EXPECT_EQ(NumUtils::TraditionalRound(-2.5f), -3);
    EXPECT_EQ(NumUtils::TraditionalRound(2.4f), 2);
    EXPECT_EQ(NumUtils::TraditionalRound(-0.4f), 0);
}
