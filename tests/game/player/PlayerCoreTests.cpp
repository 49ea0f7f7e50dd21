/*
 * Drives a player through keys and direct calls, in a world that advances only when a test runs
 * frames, and checks the state, clip, facing, speed and targets that come out. Each test builds
 * its player with MakePlayer and runs two frames before it acts, then runs the frames the effect
 * needs. Expected times come from the clip lengths in the fixture's table, with a tolerance of a
 * few frames at most.
 */
#include "PlayerFixture.h"

namespace player_test {

TEST_F(Player, StartsIdleUnarmedOnTheGroundWithFullGauges) {
    MakePlayer();
    Frames(2);
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_TRUE(player->isGrounded);
    EXPECT_TRUE(player->canSwitchState);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->stand_SO);
    EXPECT_EQ(weapon->lastWeaponSO, weapon->weapon_1_SO);
    EXPECT_EQ(player->idle_SO, weapon->stand_SO->idle_SO);
    EXPECT_EQ(animation->currentAnimationSO, weapon->stand_SO->idle_SO);  // recorded, not requested
    EXPECT_FLOAT_EQ(player->currentHP, 100);
    for (auto& set : {weapon->stand_SO, weapon->weapon_1_SO, weapon->weapon_2_SO})
        EXPECT_FLOAT_EQ(set->currentShaQi, 100);
    EXPECT_EQ(heard.icons, std::vector<WeaponState>{WeaponState::Stand});
    ASSERT_FALSE(camera->lookTargets.empty());
    EXPECT_EQ(camera->lookTargets[0], node);
}

TEST_F(Player, RequestingTheWalkStateIsAnErrorThatChangesNothing) {
    MakePlayer();
    Frames(2);
    IState* before = player->CurrentState();
    // Empties the log so that the messages checked below can only come from the calls that follow.
    engine::Log::ClearCaptured();
    player->SwitchPlayerState(PlayerState::WalkState);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "未知的玩家状态: WalkState"));
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_EQ(player->CurrentState(), before);
    // 42 matches no named state, so the message carries the bare number, and the refusal also
    // shows in the return value.
    EXPECT_FALSE(player->SwitchPlayerStateMachine(static_cast<PlayerState>(42)));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "未知的玩家状态: 42"));
}

TEST_F(Player, HoldingADirectionWalksAtOnceAndReleasingStopsThroughTheWalk) {
    MakePlayer();
    Frames(2);
    Key("d", true);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_EQ(Clip(), "Walk");
    EXPECT_EQ(sounds, std::vector<std::string>{"FootStep"});
    Seconds(0.3f);
    // The bound sits below the moveSpeed of 50, so the walk must be close to full speed after 36
    // frames without having to hit it exactly.
    EXPECT_GT(body->Velocity().x, 40);
    Key("d", false);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_EQ(Clip(), "Idle");
    EXPECT_EQ(player->currentSpeed, 0);
    EXPECT_EQ(footStepStops, 1);
}

TEST_F(Player, FacingFollowsTheTargetWhileWalkingAndTheInputWhileRunningOrAirborne) {
    MakePlayer();
    Frames(2);
    engine::Node* enemy = Enemy(100);
    player->TargetDetected(enemy);
    Key("a", true);
    Seconds(0.5f);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_EQ(player->faceDir, 1);  // walks backward, still facing the enemy on the right
    EXPECT_EQ(Clip(), "WalkBack");
    EXPECT_EQ(camera->followOffset, engine::Vec3(0, 0, 0));  // no look-ahead with an enemy
    // Switches to the run directly while "a" is still held, so only the change of state can turn
    // the player from the enemy to the input.
    player->SwitchPlayerState(PlayerState::RunState);
    Frames(1);
    EXPECT_EQ(player->faceDir, -1);
    Key("a", false);
}

TEST_F(Player, AFullTurnTakesPointTwoSecondsAndBlursMostWhenEdgeOn) {
    MakePlayer();
    Frames(2);
    auto blur = player->blurMaterial;
    Key("a", true);
    float peak = 0;
    int frames = 0, zeroAt = -1;
    // The cap of 100 frames ends the loop if the scale never reaches -1, so a stuck turn fails the
    // checks below instead of hanging.
    while (ScaleX() > -1 && frames < 100) {
        Frames(1);
        ++frames;
        peak = std::max(peak, blur->GetFloat("_BlurAmount"));
        if (std::fabs(ScaleX()) < 1e-4f && zeroAt < 0) zeroAt = frames;
    }
    // 0.2 s (24 frames, one more for rounding), through edge-on half way.
    EXPECT_NEAR(frames * kDt, 0.2f, kDt + 1e-4f);
    // Going from 1 to -1 in 24 frames changes the scale by 1/12 a frame, which puts zero at frame
    // 12.
    EXPECT_EQ(zeroAt, 12);
    EXPECT_NEAR(peak, 0.02f, 1e-4f);
    Key("a", false);
}

TEST_F(Player, AHurtPlayerFlipsAtOnce) {
    MakePlayer();
    Frames(2);
    AtkInfo hit;
    hit.hitedDir = 1;
    player->TakeDamage(hit);
    Frames(1);
    Key("a", true);
    // Two frames are far fewer than the 24 of a normal turn, so a scale of exactly -1 means the
    // turn was skipped.
    Frames(2);
    EXPECT_EQ(State(), PlayerState::HurtState);
    EXPECT_EQ(ScaleX(), -1);
    Key("a", false);
}

TEST_F(Player, DodgingWithATargetAndNoInputGoesBackAndCannotBeRepeated) {
    MakePlayer();
    Frames(2);
    player->TargetDetected(Enemy(100));
    Frames(1);
    Press("space");
    EXPECT_EQ(State(), PlayerState::DodgeState);
    EXPECT_EQ(Clip(), "DodgeBack");
    EXPECT_TRUE(player->IsInvulnerable());
    EXPECT_FALSE(player->canSwitchState);
    IState* dodge = player->CurrentState();
    Seconds(0.1f);
    Press("space");
    EXPECT_EQ(player->CurrentState(), dodge);  // no second dodge
    // At half the clip the dodge can be walked out of.
    Key("d", true);
    float t = Until([&] { return State() != PlayerState::DodgeState; });
    // Half of the 0.5 s clip is 0.25 s. Two presses of one frame each and 12 frames between them
    // have already used 14 frames, about 0.12 s.
    EXPECT_NEAR(t, 0.25f - 0.12f, 0.03f);
    EXPECT_EQ(State(), PlayerState::MoveState);
    EXPECT_FALSE(player->IsInvulnerable());
    Key("d", false);
}

TEST_F(Player, ADodgeWithoutInputPlaysOutToIdleAt97Percent) {
    MakePlayer();
    Frames(2);
    Press("space");
    EXPECT_EQ(Clip(), "DodgeFront");  // without a target
    float t = Until([&] { return State() == PlayerState::IdleState; });
    EXPECT_NEAR(t, 0.5f * 0.97f, 0.03f);
    EXPECT_EQ(sounds.back(), "Dodge");
}

TEST_F(Player, JumpingFallsAndLandsGentlyStraightIntoIdle) {
    MakePlayer();
    Frames(2);
    Press("w");
    float up = Until([&] { return State() == PlayerState::FallState; }, 1);
    EXPECT_LT(up, 0.1f);
    // The fall that follows a jump keeps the jump's clip, so state and clip differ here on
    // purpose.
    EXPECT_EQ(Clip(), "Jump");
    EXPECT_FLOAT_EQ(player->jumpGravityScale, 1);  // normalGravityScale
    Until([&] { return State() != PlayerState::FallState; }, 2);
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_EQ(Clip(), "Idle");
    EXPECT_EQ(body->Velocity(), engine::Vec3(0, 0, 0));
}

TEST_F(Player, AFastFallLandsHeavilyThenIdles) {
    MakePlayer();
    Frames(2);
    node->SetLocalPosition({0, 200, 0});
    Frames(1);
    ASSERT_EQ(State(), PlayerState::FallState);
    // Set only once the fall has begun; this speed is what separates the heavy landing from the
    // gentle one after a jump.
    body->SetVelocity({0, -170, 0});
    Until([&] { return Clip() == "Land"; }, 3);
    // The landing clip plays inside the fall state, so being grounded does not yet mean being
    // idle.
    EXPECT_EQ(State(), PlayerState::FallState);
    EXPECT_TRUE(player->isGrounded);
    float t = Until([&] { return State() == PlayerState::IdleState; }, 2);
    // 98% of the 0.3 s landing clip is 0.294 s, plus one frame for the switch.
    EXPECT_NEAR(t, 0.3f * 0.98f + kDt, 0.03f);
}

TEST_F(Player, TargetsArriveInOrderAndDestroyedOnesLeaveAtTheNextCleanUp) {
    MakePlayer();
    Frames(2);
    engine::Node* a = Enemy(50);
    engine::Node* b = Enemy(-50);
    player->TargetDetected(node);  // its own node is ignored
    player->TargetDetected(a);
    player->TargetDetected(b);
    Frames(1);
    EXPECT_EQ(player->target, a);
    // The camera follows three nodes: the player's own, which it had from the start, and the two
    // enemies.
    EXPECT_EQ(camera->lookTargets.size(), 3u);
    player->TargetLost(a);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Enemy"));
    Frames(1);
    EXPECT_EQ(player->target, b);
    engine::Object::Destroy(b);  // gone without a lost notice
    Frames(1);
    EXPECT_TRUE(player->targetList.empty());
    EXPECT_FALSE(player->HasTarget());  // still pointing at it, counting as none
}

}  // namespace player_test
