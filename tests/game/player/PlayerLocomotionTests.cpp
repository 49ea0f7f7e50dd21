/*
 * Steers the player with simulated keys and checks the walking, running, landing and idling rules
 * through state, clip, speed and footstep sounds. Each test builds the player and lets two frames
 * pass before it acts. Frames, Seconds and Until move the game on, and Until returns the time that
 * passed, which is how the thresholds are measured.
 */
#include "PlayerFixture.h"

namespace player_test {

TEST_F(Player, WalkingWithoutATargetRunsAfterOneSecondAndAReversalRestartsTheSecond) {
    MakePlayer();
    Frames(2);
    Key("d", true);
    Seconds(0.6f);
    Key("d", false);
    Key("a", true);  // reversal: stays walking, from standstill
    Frames(1);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "转向速度为0"));
    EXPECT_FLOAT_EQ(player->currentSpeed, 0);
    // The 0.6 s walked before the reversal must not count. Had the timer carried on, the run would
    // come after about 0.4 s.
    float t = Until([&] { return State() == PlayerState::RunState; });
    EXPECT_NEAR(t, 1.0f, 2 * kDt);
    EXPECT_FLOAT_EQ(player->speed, 120);
    Seconds(0.5f);
    EXPECT_NEAR(body->Velocity().x, -120, 1);
    Key("a", false);
}

TEST_F(Player, WithATargetInRangeTheWalkNeverRunsAndBackwardIsAtSixtyFivePercent) {
    MakePlayer();
    Frames(2);
    player->TargetDetected(Enemy(300));
    Key("a", true);
    // Two seconds is twice what a walk without a target needs to become a run.
    Seconds(2);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_EQ(Clip(), "WalkBack");
    // 50 * 0.65 = 32.5, negative because the backward walk goes left.
    EXPECT_NEAR(player->targetSpeed, -50 * 0.65f, 1e-3f);
    EXPECT_NEAR(body->Velocity().x, -50 * 0.65f, 0.5f);
    Key("a", false);
    Key("d", true);
    Seconds(0.3f);
    EXPECT_EQ(Clip(), "Walk");
    EXPECT_NEAR(body->Velocity().x, 50, 0.5f);
    Key("d", false);
}

TEST_F(Player, ReleasingARunPlaysItsEndDroppingToWalkingAtThirtyAndIdleAtNinetyPercent) {
    MakePlayer();
    Frames(2);
    Key("d", true);
    Until([&] { return State() == PlayerState::RunState; });
    Seconds(0.3f);
    ASSERT_EQ(Clip(), "Run");
    Key("d", false);
    Frames(1);
    EXPECT_EQ(Clip(), "RunEnd");
    float drop = Until([&] { return player->speed == player->moveSpeed; }, 2);
    EXPECT_NEAR(drop, 0.6f * 0.3f, 0.03f);
    // This wait begins where the last one ended, so the two are added: 0.6 * 0.3 = 0.18 s to the
    // drop, 0.6 * 0.9 = 0.54 s to idle.
    float idle = drop + Until([&] { return State() == PlayerState::IdleState; }, 2);
    EXPECT_NEAR(idle, 0.6f * 0.9f, 0.03f);
    EXPECT_EQ(Clip(), "Idle");
}

// The footstep loop arrives a frame or more after the walk or run asked for it; a state that ended
// before then must not leave it playing.
TEST_F(Player, AOneFrameTapLeavesNoFootstepsPlaying) {
    MakePlayer();
    Frames(2);
    Press("d");
    Frames(10);
    EXPECT_EQ(State(), PlayerState::IdleState);
    // One request proves the walk did ask for the loop, so the zero below means it was stopped,
    // not that it was never wanted.
    EXPECT_EQ(sounds, std::vector<std::string>{"FootStep"});
    EXPECT_EQ(LoopsPlaying(), 0);
}

TEST_F(Player, AHeavyLandingIntoAWalkLeavesOnlyTheWalksFootsteps) {
    MakePlayer();
    Frames(2);
    node->SetLocalPosition({0, 200, 0});
    Frames(1);
    ASSERT_EQ(State(), PlayerState::FallState);
    // Sets the fall speed directly, so the landing is heavy whatever the height.
    body->SetVelocity({0, -170, 0});
    Key("d", true);
    Until([&] { return Clip() == "Land"; }, 3);
    // Land, Run and Move on consecutive frames.
    std::vector<PlayerState> states;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        states.push_back(State());
    }
    EXPECT_EQ(states, (std::vector<PlayerState>{PlayerState::RunState, PlayerState::MoveState,
                                                PlayerState::MoveState}));
    Frames(10);
    // The run and the walk each asked for a loop, and the run's must not survive beside the
    // walk's.
    EXPECT_EQ(sounds, (std::vector<std::string>{"FootStep", "FootStep"}));
    EXPECT_EQ(LoopsPlaying(), 1);
    Key("d", false);
    Frames(10);
    EXPECT_EQ(LoopsPlaying(), 0);
}

TEST_F(Player, IdleSheathesTheWeaponAfterThreeSecondsUnlessAnEnemyIsInRange) {
    MakePlayer();
    Frames(2);
    player->EquipWeapon();
    ASSERT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    EXPECT_EQ(player->idle_SO, records["W1Idle"]);
    engine::Node* enemy = Enemy(100);
    player->TargetDetected(enemy);
    // The timer runs out once at 3 s and starts again, so about 2 s are left when the enemy goes.
    Seconds(4);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);  // restarted while the enemy is there
    player->TargetLost(enemy);
    // The idle entry was long ago, but the timer restarted at 3 s; the next 3 s sheathe.
    float t = Until([&] { return weapon->currentWeaponSO == weapon->stand_SO; });
    EXPECT_LE(t, 3.0f);
    EXPECT_EQ(Clip(), "Unequip");
    EXPECT_EQ(player->idle_SO, weapon->stand_SO->idle_SO);
    EXPECT_EQ(heard.icons.back(), WeaponState::Stand);
    EXPECT_EQ(weapon->lastWeaponSO, weapon->weapon_1_SO);
}

TEST_F(Player, EnteringIdleStartsTheThreeSecondsAfresh) {
    MakePlayer();
    Frames(2);
    player->EquipWeapon();
    Seconds(2.5f);
    Key("d", true);
    Frames(2);
    Key("d", false);
    Frames(1);
    ASSERT_EQ(State(), PlayerState::IdleState);
    // 2.5 s and 2.9 s of idling add up to more than three, so the weapon stays drawn only if the
    // short walk reset the timer. The next 0.15 s reach 3.05 s.
    Seconds(2.9f);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    Seconds(0.15f);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->stand_SO);
}

}  // namespace player_test
