// The minion core: taking hits and ShaQi hits, the break, armour, the endless level, the AI's choice,
// targets, parries and the tutorial's rules.
#include "MinionFixture.h"

#include "engine/automation/Trace.h"

namespace minion_test {

// Drives one live minion through hits, ShaQi drains, parries, targets and tutorial or endless
// settings, and checks the fields, clip and events that follow. The fixture tests build it with
// the inherited MakeMinion, call methods such as TakeDamage or ConsumeShaQi on it directly, and
// step the engine only where an effect needs time. A check with no frame before it therefore shows
// that the effect happens inside the call itself. A spawner or teach manager is made before the
// minion, so that its settings stand when the minion starts. Tests that rebuild the world for each
// case destroy the old root and manager and run a frame first.
class MinionCore : public MinionWorld {};

TEST_F(MinionCore, AHitWhileDyingChangesNothing) {
    MakeMinion();
    // 150 damage against 100 health stops at 0 and does not go on to -50.
    minion->TakeDamage(Blow(150));
    ASSERT_EQ(minion->currentMinionState, MinionState::DieState);
    EXPECT_EQ(minion->currentHP, 0);
    const float shaqi = minion->currentShaQi;
    // Impulse 40 and the Shadow type would show in the ShaQi or the clip if the dying state let
    // any part of the hit through.
    minion->TakeDamage(Blow(10, 40, AttackType::Shadow, -1));
    EXPECT_EQ(minion->currentMinionState, MinionState::DieState);
    EXPECT_EQ(minion->currentHP, 0);
    EXPECT_EQ(minion->currentShaQi, shaqi);
    EXPECT_EQ(MClip(), "MDie");
}

TEST_F(MinionCore, AShaQiHitAtExactlyZeroBreaksAgain) {
    MakeMinion();
    // Impulse 100 takes the whole 100 ShaQi, so the break comes at exactly 0.
    minion->ConsumeShaQi(Blow(0, 100, AttackType::Light, 1));
    EXPECT_TRUE(minion->recoverShaQiConstantly);
    EXPECT_EQ(minion->damageMultiplier, 1.5f);
    // Same frame, still at 0: a second break with its own events and slow motion.
    minion->ConsumeShaQi(Blow(0, 5, AttackType::Light, -1));
    EXPECT_EQ(mheard.breaks, 2);
    // The yaw is -90 times the hit direction: 1 gives -90 and -1 gives 90.
    EXPECT_EQ(mheard.breakYaw, (std::vector<float>{-90, 90}));
    // Both breaks use the same name, and the mixer must hold them as two entries, not replace the
    // first with the second.
    auto running = TimeScaleMixer::Instance().Running();
    EXPECT_EQ(std::count_if(running.begin(), running.end(), [](auto& r) { return r.first == "shaqiBreak"; }),
              2);
    Frames(1);
    EXPECT_LT(engine::Time::TimeScale(), 1.0f);
    EXPECT_GT(minion->currentShaQi, 0);  // refilling: the next ShaQi hit neither drains nor breaks
    minion->ConsumeShaQi(Blow(0, 5, AttackType::Light, 0));
    EXPECT_EQ(mheard.breaks, 2);
    const float hp = minion->currentHP;
    minion->TakeDamage(Blow(10));
    EXPECT_FLOAT_EQ(hp - minion->currentHP, 15);  // half again as much while broken
    Seconds(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    // The refill ends the broken state by itself, and the damage multiplier goes back to 1 with
    // it.
    Until([&] { return !minion->recoverShaQiConstantly; }, 5);
    EXPECT_EQ(minion->damageMultiplier, 1);
    EXPECT_NEAR(minion->currentShaQi, 100, 0.1f);
}

// Armour decides only the flinch: health and ShaQi drop in full in all eight cases. A light attack
// gives way to a Light hit, while heavy, red and blue ones hold against anything tried here but
// Shadow.
TEST_F(MinionCore, ArmouredAttacksGiveWayOnlyToShadow) {
    struct Case {
        int combo;  // 0 light, 1 heavy, 2 red, 3 blue
        AttackType incoming;
        bool flinches;
    };
    const Case cases[] = {{0, AttackType::Light, true},  {1, AttackType::Light, false},
                          {1, AttackType::Heavy, false}, {1, AttackType::Shadow, true},
                          {2, AttackType::Light, false}, {2, AttackType::Shadow, true},
                          {3, AttackType::Heavy, false}, {3, AttackType::Shadow, true}};
    MakeMinion(40, [](Minion& m) { m.maxHP = 10000; });
    for (const Case& c : cases) {
        // Leaves the hurt or attack state of the case before, so that each attack is entered
        // afresh.
        minion->SwitchMinionState(MinionState::IdleState);
        Attack(c.combo);
        const float hp = minion->currentHP, shaqi = minion->currentShaQi;
        minion->TakeDamage(Blow(10, 1, c.incoming));
        EXPECT_EQ(minion->currentMinionState == MinionState::HurtState, c.flinches) << c.combo;
        EXPECT_FLOAT_EQ(hp - minion->currentHP, 10) << c.combo;
        EXPECT_FLOAT_EQ(shaqi - minion->currentShaQi, 1) << c.combo;
        // Each hit takes 1 ShaQi; filling it up again keeps the cases independent of each other.
        minion->currentShaQi = 100;
    }
}

TEST_F(MinionCore, FromEndlessLevelFiveMinionsTakeHitsWithoutFlinching) {
    // The two levels on either side of the threshold. EndlessModeScene is not made active here,
    // and health counts down from 100 at both.
    for (int level : {4, 5}) {
        MakeSpawner(level);
        MakeMinion();
        minion->TakeDamage(Blow(10, 5));
        EXPECT_EQ(minion->currentHP, 90);
        EXPECT_EQ(minion->currentShaQi, 95);
        EXPECT_EQ(minion->currentMinionState == MinionState::HurtState, level == 4) << level;
        engine::Object::Destroy(root);
        engine::Object::Destroy(EnemySpawnManager::Instance()->NodePtr());
        Frames(1);
    }
}

TEST_F(MinionCore, ASecondHitWhileHurtCountsAndReplaysTheOtherKnockBack) {
    MakeMinion();
    // Facing left, hit from the left: the attacker is in front.
    minion->TakeDamage(Blow(10, 0, AttackType::Light, -1));
    ASSERT_EQ(minion->currentMinionState, MinionState::HurtState);
    EXPECT_EQ(MClip(), "MHurtDown");
    // The force is the blow's repel of 10 with a minus sign, written over the number that
    // MakeWeapon put in the trigger.
    EXPECT_FLOAT_EQ(rec["MHurtDown"]->shiftTriggerList[0].shiftForce, -10);
    Until([&] { return manim->IsCurrentClip(); }, 1);
    AtkInfo second = Blow(10, 0, AttackType::Light, -1);
    // A repel other than 10 shows that the second clip takes its force from the second blow.
    second.repel = 7;
    minion->TakeDamage(second);
    // TakeDamage only raises the count while the minion is hurt; the next frame uses it up, swaps
    // the clip and sets it back to 0.
    EXPECT_EQ(minion->hurtCount, 1);
    EXPECT_EQ(MClip(), "MHurtDown");  // the core only counts
    Frames(1);
    EXPECT_EQ(MClip(), "MHurtTop");
    EXPECT_EQ(minion->hurtCount, 0);
    EXPECT_FLOAT_EQ(rec["MHurtTop"]->shiftTriggerList[0].shiftForce, -7);
    Until([&] { return minion->currentMinionState != MinionState::HurtState; }, 2);
    EXPECT_EQ(minion->currentMinionState, MinionState::IdleState);
}

TEST_F(MinionCore, WithoutATargetTheMinionIdlesAndLosingItGoesIdleAtOnce) {
    MakeMinion();
    Seconds(0.5f);
    EXPECT_EQ(minion->currentMinionState, MinionState::IdleState);
    minion->TargetDetected(mnode);  // its own node is never a target
    EXPECT_FALSE(minion->target);
    // The foe stands 260 to the right of a minion that starts facing left, so it has to turn
    // before it walks.
    minion->TargetDetected(Foe(300));
    Seconds(0.3f);
    EXPECT_EQ(minion->currentMinionState, MinionState::MoveState);  // far away: it only walks
    EXPECT_EQ(minion->faceDir, 1);
    // No frame runs before the checks: the return to idle happens within TargetLost.
    minion->TargetLost(foe);
    EXPECT_EQ(minion->currentMinionState, MinionState::IdleState);
    EXPECT_FALSE(minion->target);
    EXPECT_EQ(MClip(), "MIdle");
}

// The result is the base times 1.5 to the power of the level, rounded to a whole number with ties
// going to the even one. 100 at level 3 is 337.5 and gives 338; 2.5 gives 2, where rounding halves
// up would give 3.
TEST(MinionLevels, StrengthGrowsByHalfPerLevelRoundedHalfToEven) {
    struct Case {
        float base;
        int level;
        float expected;
    };
    for (const Case& c :
         {Case{100, 0, 100}, Case{100, 1, 150}, Case{100, 2, 225}, Case{100, 3, 338}, Case{100, 4, 506},
          Case{100, 5, 759}, Case{100, 6, 1139}, Case{337.5f, 0, 338}, Case{2.5f, 0, 2}, Case{3.5f, 0, 4}})
        EXPECT_EQ(Minion::LevelUpMathematic(c.base, c.level), c.expected) << c.base << " at " << c.level;
}

TEST_F(MinionCore, EndlessMinionsStartAtTheSpawnersLevel) {
    // The scaled maxima need both this scene and the spawner in place before MakeMinion, which
    // returns with the minion already started.
    engine.Scenes().SetActive(engine.Scenes().CreateEmpty("EndlessModeScene"));
    MakeSpawner(3);
    MakeMinion();
    EXPECT_EQ(minion->maxHP, 338);
    EXPECT_EQ(minion->maxShaQi, 338);
    EXPECT_EQ(minion->currentHP, 338);
}

TEST_F(MinionCore, TheAIPicksAmongMoveAttackAndParryInReachAndOnlyMovesWhenBroken) {
    MakeMinion();
    minion->TargetDetected(Foe(30));  // 10 away, within attack distance
    std::set<int> picks;
    // The pick varies from call to call, so many draws go into a set to show the whole range.
    for (int i = 0; i < 60; ++i) picks.insert(minion->CheckTargetDistance());
    EXPECT_EQ(picks, (std::set<int>{1, 2, 3}));
    // Set by hand, with ShaQi still full, to show that the flag alone limits the choice to 1.
    minion->recoverShaQiConstantly = true;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(minion->CheckTargetDistance(), 1);
}

TEST_F(MinionCore, TheTutorialSetsTheChoicesTheComboTheShaQiAndTheDeath) {
    struct Case {
        TeachStage stage;
        bool fight;
    };
    for (const Case& c : {Case{TeachStage::PerfectDodgeRedLight, false}, Case{TeachStage::Fight, true}}) {
        teach = MakeTeach(c.stage);
        // Both rounds set this override, but it counts only outside the Fight stage, where 3
        // becomes the one possible pick.
        teach->overrideEnemyTeachStage = {3};
        teach->designatedComboIndex = 2;
        teach->dontConsumeShaQi = !c.fight;
        MakeMinion();
        minion->TargetDetected(Foe(30));
        std::set<int> picks;
        for (int i = 0; i < 60; ++i) picks.insert(minion->CheckTargetDistance());
        EXPECT_EQ(picks, (c.fight ? std::set<int>{1, 2, 3} : std::set<int>{3}));
        if (!c.fight) {
            minion->SwitchMinionState(MinionState::AttackState);
            EXPECT_EQ(MClip(), "MRed");
            EXPECT_EQ(minion->currentComboIndex, 2);
        }
        minion->ConsumeShaQi(Blow(0, 30));
        EXPECT_EQ(minion->currentShaQi, c.fight ? 70 : 100);
        // 500 damage is far more than the 100 health, yet outside the Fight stage the minion ends
        // at 100 and does not die.
        minion->TakeDamage(Blow(500));
        EXPECT_EQ(minion->currentMinionState == MinionState::DieState, c.fight);
        EXPECT_EQ(minion->currentHP, c.fight ? 0 : 100);
        engine::Object::Destroy(root);
        engine::Object::Destroy(teach->NodePtr());
        Frames(1);
    }
}

TEST_F(MinionCore, AParryHoldsWithTheAnswerOfItsDirectionOrBreaksIntoRecoil) {
    MakeMinion();
    AtkInfo parry;
    parry.impulse = 10;
    parry.parryDir = 4;           // BottomAtk + 1
    minion->ParrySuccess(parry);  // not guarding: ignored
    EXPECT_EQ(minion->currentShaQi, 100);
    minion->SwitchMinionState(MinionState::ParryState);
    EXPECT_EQ(mheard.guardUp, (std::vector<CharacterIndex>{CharacterIndex::B}));
    EXPECT_TRUE(minion->IsInvulnerable());
    minion->ParrySuccess(parry);
    // Direction 4 less 1 is index 3 in the weapon's list of parry answers.
    EXPECT_EQ(MClip(), "MAnswer3");
    EXPECT_EQ(minion->currentShaQi, 90);
    EXPECT_EQ(minion->moveDir, -1);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "ParrySuccess"), sounds.end());

    minion->currentShaQi = 10;  // this one takes the last of it
    minion->ParrySuccess(parry);
    EXPECT_EQ(minion->currentMinionState, MinionState::HurtState);
    EXPECT_EQ(heard.guardDown, (std::vector<CharacterIndex>{CharacterIndex::B}));
    EXPECT_EQ(minion->currentShaQi, 0);
    EXPECT_FALSE(minion->recoverShaQiConstantly);  // the break waits for a ShaQi hit
    EXPECT_EQ(MClip(), "MHurtDown");
    EXPECT_FLOAT_EQ(rec["MHurtDown"]->shiftTriggerList[0].shiftForce, -50);
    // Invulnerability goes with the guard, so the recoil leaves the minion open to hits.
    EXPECT_FALSE(minion->IsInvulnerable());
}

TEST_F(MinionCore, AStateNumberOutOfRangeIsAnErrorThatChangesNothing) {
    MakeMinion();
    minion->SwitchMinionState(static_cast<MinionState>(9));
    EXPECT_EQ(minion->currentMinionState, MinionState::IdleState);
    // The number is part of the message, and Logged compares the whole text.
    EXPECT_TRUE(Logged("未知的玩家状态: 9"));
}

TEST_F(MinionCore, TheTraceListsEveryLiveMinion) {
    Minion::AddTraceSection();
    EnemySpawnManager::AddTraceSection();
    MakeSpawner(2);
    MakeMinion();
    Attack(1);
    auto line = engine::Trace::FrameLine(engine);
    ASSERT_EQ(line["minions"].size(), 1u);
    auto& m = line["minions"][0];
    EXPECT_EQ(m["state"], "AttackState");
    EXPECT_EQ(m["attackType"], "Heavy");
    // Attack cuts the weapon's list down to the chosen combo, so the heavy one, number 1 in
    // MakeWeapon, is traced as 0.
    EXPECT_EQ(m["combo"], 0);
    EXPECT_EQ(m["maxHp"], 100);
    EXPECT_EQ(m["broken"], false);
    EXPECT_TRUE(m["warning"].is_null());
    EXPECT_EQ(line["endless"]["level"], 2);
}

}  // namespace minion_test
