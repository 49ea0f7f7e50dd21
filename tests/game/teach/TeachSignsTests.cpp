// The player's signs reach the tutorial's stage manager: attack chains, the guard and its step,
// parries, the direct resets, and the player who cannot die in the tutorial.
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/combat/CombatFixture.h"

namespace combat_test {

// There is no minion here: the signs come from calls on the player, and the blows it parries are
// handed to it directly.
class TeachSigns : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        manager = engine.CreateNode("TeachStageManager")->AddComponent<TeachStageManager>();
        MakeFighter();
        Frames(2);
    }
    void Lesson(TeachStage stage) {
        manager->teachStageIndex = static_cast<int>(stage);
        manager->currentTeachStage = stage;
    }
    void PressAt(const std::string& clip, float seconds) {
        UntilClip(clip, seconds);
        player->LightAttack();
    }
    // A light hit to pass to ParrySuccess, so a parry needs no attacker and no timed swing.
    AtkInfo Blow() {
        AtkInfo a;
        a.attackType = AttackType::Light;
        a.impulse = 5;
        a.parryDir = 2;
        return a;
    }
    TeachStageManager* manager = nullptr;
};

TEST_F(TeachSigns, FourLightsInOneChainPassTheFirstLessonAnIdleBetweenDoesNot) {
    // Two lights, an idle, two lights: the idle wipes the first "11", so the second pair leaves
    // "11" again. Were it ignored, the four lights would make "1111" and end the lesson.
    player->LightAttack();
    PressAt("A1", 0.2f);
    Until([&] { return State() == PlayerState::IdleState; }, 3);  // the chain ends in idle
    player->LightAttack();
    PressAt("A1", 0.2f);
    UntilClip("A2");
    EXPECT_EQ(manager->teachMissionProgress, "11");
    EXPECT_EQ(manager->currentTeachStage, TeachStage::BasicAttack);

    Until([&] { return State() == PlayerState::IdleState; }, 3);
    player->LightAttack();
    PressAt("A1", 0.2f);
    PressAt("A2", 0.2f);
    PressAt("A3", 0.2f);
    UntilClip("A4");
    EXPECT_EQ(manager->currentTeachStage, TeachStage::AdvanceAttack);
}

TEST_F(TeachSigns, TheGuardResetsTheChainAndItsStepLocksIt) {
    Lesson(TeachStage::DefenseAndMove);
    // A leftover chain is planted so that the guard's reset shows: the result is "5", not "115".
    // That "5" is already one of the lesson's missions, hence the count of 1.
    manager->teachMissionProgress = "11";
    player->ParryStart();
    EXPECT_EQ(manager->teachMissionProgress, "5");
    EXPECT_EQ(manager->missionFinished, 1);
    Key("d", true);
    Until([&] { return manager->currentTeachStage != TeachStage::DefenseAndMove; }, 1);
    EXPECT_EQ(manager->currentTeachStage, TeachStage::DefenseFullCombo) << "\"56\" on top of \"5\"";
    Key("d", false);
    manager->teachMissionProgress = "56";  // a guarded step in this lesson too: the chain is locked
    Frames(3);
    player->ParrySuccess(Blow());
    EXPECT_EQ(manager->teachMissionProgress, "56");
    player->ParryCancel();  // lowering the guard clears it directly
    EXPECT_EQ(manager->teachMissionProgress, "");
}

TEST_F(TeachSigns, APerfectParryThenThreeParriesInOneGuardPassTheFullCombo) {
    Lesson(TeachStage::DefenseFullCombo);
    player->ParryStart();
    player->ParrySuccess(Blow());  // inside the perfect window
    // Leaves the perfect window, so the later parries add "7" where the first added "a". The third
    // of them turns "5a77" into "5a777" and ends the lesson.
    Seconds(0.3f);
    player->ParrySuccess(Blow());
    player->ParrySuccess(Blow());
    EXPECT_EQ(manager->teachMissionProgress, "5a77");
    player->ParrySuccess(Blow());
    EXPECT_EQ(manager->currentTeachStage, TeachStage::AttackToBreakEnemyShaqi);
}

TEST_F(TeachSigns, InTheTutorialAFatalHitLeavesThePlayerFightingAtZero) {
    AtkInfo a;
    a.hitedDir = 1;
    a.damage = 1000;
    player->TakeDamage(a);
    EXPECT_LE(player->currentHP, 0.1f);
    // Gives a death time to show itself before the checks.
    Seconds(3);
    EXPECT_EQ(heard.died, 0);
    ASSERT_TRUE(node->IsAlive());
    // Being alive is not enough: the player must still obey an attack command.
    player->LightAttack();
    EXPECT_EQ(State(), PlayerState::AttackState);
}

}  // namespace combat_test
