// The training minion under the tutorial: it refills instead of dying before the last lesson, is
// refilled a second into each lesson (500 and 250 for the final fight), and is replaced on request.
#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/combat/CombatFixture.h"

namespace combat_test {

// Each test starts from a tutorial stage manager, a spawn manager, the fighter and one minion, and
// writes the lesson straight into the manager instead of playing up to it.
class TeachMinion : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        // The layers the minion's template names, as the game names them.
        for (auto [index, name] :
             {std::pair{11, "Wall"}, {12, "Attack"}, {13, "Parry"}, {14, "PerfectDodge"}, {15, "Sensor"}})
            engine::Layers::SetName(index, name);
        // The flag is static and outlives a test, so it is cleared here and again in TearDown.
        SettingManager::haveBeenTaught = false;
        manager = engine.CreateNode("TeachStageManager")->AddComponent<TeachStageManager>();
        engine.CreateNode("EnemySpawnPoint")->AddComponent<EnemySpawnManager>();
        MakeFighter();
        engine::Node* root = engine::Resources::Get().InstantiateAt("Character/Minion", {60, 10, 0});
        ASSERT_NE(root, nullptr);
        minion = root->FindInChildren<Minion>();
        ASSERT_NE(minion, nullptr);
        Frames(3);
        // Nothing in the fixture assigns currentMinion: the manager has to find the minion by
        // itself within the three frames.
        ASSERT_EQ(manager->currentMinion.Get(), minion) << "the minion already in the scene";
    }
    void TearDown() override { SettingManager::haveBeenTaught = false; }
    // Sets the index and the stage together, as they are separate fields. NextTeachStage is not
    // called, so the delayed refill of a lesson change is not set off.
    void Lesson(TeachStage stage) {
        manager->teachStageIndex = static_cast<int>(stage);
        manager->currentTeachStage = stage;
    }
    void Fatal() {
        AtkInfo a;
        a.hitedDir = -1;
        a.damage = 100000;
        minion->TakeDamage(a);
    }
    TeachStageManager* manager = nullptr;
    Minion* minion = nullptr;
};

TEST_F(TeachMinion, BeforeTheFinalFightAFatalHitRefillsTheMinion) {
    // Fight must stay last: the loop hits the same minion each time, and there it dies.
    for (TeachStage stage : {TeachStage::BasicAttack, TeachStage::AttackToBreakEnemyShaqi,
                             TeachStage::PerfectDodgeRedLight, TeachStage::Fight}) {
        SCOPED_TRACE(TeachStageManager::StageName(stage));
        Lesson(stage);
        Seconds(1);  // past the last hit's invulnerability
        Fatal();
        if (stage == TeachStage::Fight) {
            EXPECT_EQ(minion->currentMinionState, MinionState::DieState);
        } else {
            EXPECT_EQ(minion->currentHP, minion->maxHP);
            EXPECT_NE(minion->currentMinionState, MinionState::DieState);
        }
    }
}

TEST_F(TeachMinion, ASecondIntoEachLessonTheMinionIsRefilledAndForTheFightMadeStronger) {
    Lesson(TeachStage::BasicAttack);
    const float maxHP = minion->maxHP;
    minion->currentHP = 10;
    // The refill is bracketed: still 10 HP after 0.9 s, full after 1.1 s.
    manager->NextTeachStage();
    Seconds(0.9f);
    EXPECT_EQ(minion->currentHP, 10);
    Seconds(0.2f);
    EXPECT_EQ(minion->currentHP, maxHP);

    // Starts one lesson early so that NextTeachStage itself enters the fight, which is what brings
    // the larger maxima.
    Lesson(TeachStage::PerfectDodgeRedLight);
    manager->NextTeachStage();
    ASSERT_EQ(manager->currentTeachStage, TeachStage::Fight);
    Seconds(1.1f);
    EXPECT_EQ(minion->maxHP, 500);
    EXPECT_EQ(minion->currentHP, 500);
    EXPECT_EQ(minion->maxShaQi, 250);
    EXPECT_EQ(minion->currentShaQi, 250);
}

TEST_F(TeachMinion, ARemovedMinionBeforeTheFightIsReplacedAndEndsNothing) {
    Lesson(TeachStage::Dodge);
    manager->TeachEnemyDead();
    // No frame runs after TeachEnemyDead, so the replacement must already be in place when the
    // call returns.
    ASSERT_NE(manager->currentMinion.Get(), nullptr);
    EXPECT_NE(manager->currentMinion.Get(), minion);
    EXPECT_FALSE(SettingManager::haveBeenTaught);
    EXPECT_EQ(manager->currentTeachStage, TeachStage::Dodge);
}

}  // namespace combat_test
