// The perfect dodge and the perfect counter: its slide, slow motion, camera, blur and light, and
// when the fighters' bodies pass through each other.
#include "CombatFixture.h"

namespace combat_test {

class Counter : public TargetInReach {
protected:
    void SetUp() override {
        TargetInReach::SetUp();
        // Counts the event itself, so a test can tell a dodge that was announced from one that
        // merely started the counter.
        EventCenter::Instance().AddEventListener(Events::PerfectDodge,
                                                 engine::Callback<void()>::Lambda([this] { ++dodgesHeard; }));
    }
    struct Slide {
        std::vector<float> x, timeScale, cameraSpeed;
    };
    // Starts the counter and records each frame until the shadow step is over.
    Slide RunCounter() {
        // Time scale and camera speed get one sample before the first frame, so their index 0 is
        // what Perfect() sets at once. The x list has no such entry, so its size is the number of
        // frames the slide took.
        Slide s;
        player->Perfect();
        s.timeScale.push_back(engine.time.timeScale);
        s.cameraSpeed.push_back(camera->cameraMoveSpeed);
        // The cap of 600 frames, 5 s at 120 a second, ends the loop even if the shadow step never
        // does.
        for (int i = 0; i < 600 && GameManager::Instance().isShadowing; ++i) {
            Frames(1);
            s.x.push_back(node->WorldPosition().x);
            s.timeScale.push_back(engine.time.timeScale);
            s.cameraSpeed.push_back(camera->cameraMoveSpeed);
        }
        return s;
    }
    int dodgesHeard = 0;
};

TEST_F(Counter, TheSlideEndsBeyondTheEnemyInSlowMotion) {
    Slide s = RunCounter();
    EXPECT_NEAR(s.x.back(), 25, 0.5f);
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(Clip(), "Counter");
    // 0.4 and a little at the start, 1 once the cube of the progress reaches 0.6.
    EXPECT_GT(s.timeScale[0], 0.4f);
    EXPECT_LT(s.timeScale[0], 0.41f);
    // 0.4 plus a cube of 0.6 makes 1, which comes at about 0.84 of the progress, so normal speed
    // is back before the slide ends.
    EXPECT_FLOAT_EQ(s.timeScale.back(), 1);
    // The scale may never fall from one frame to the next, and once it has reached 1 it must stay
    // there.
    bool reached = false;
    for (size_t i = 1; i < s.timeScale.size(); ++i) {
        EXPECT_GE(s.timeScale[i], s.timeScale[i - 1] - 1e-6f);
        if (reached) {
            EXPECT_FLOAT_EQ(s.timeScale[i], 1);
        }
        reached = reached || s.timeScale[i] == 1;
    }
    // Half a second of game time is stretched by the slow motion.
    EXPECT_GT(s.x.size() / 120.0f, 0.7f);
    // The camera stops and gets its speed back gradually.
    EXPECT_LT(s.cameraSpeed[0], 0.01f);
    // The middle sample must lie strictly between stopped and full speed, which a camera that
    // jumped straight back to 7 would fail.
    EXPECT_GT(s.cameraSpeed[s.cameraSpeed.size() / 2], 0.0f);
    EXPECT_LT(s.cameraSpeed[s.cameraSpeed.size() / 2], 7.0f);
    EXPECT_FLOAT_EQ(s.cameraSpeed.back(), 7);
    EXPECT_FALSE(player->IsInvulnerable());
}

TEST_F(Counter, AgainstAWallThePlayerStaysPut) {
    dummy->wall = true;
    Slide s = RunCounter();
    // The player ends where the slide began, at x 0 instead of 25, yet the slow motion still has
    // to run its course and end.
    EXPECT_NEAR(s.x.back(), 0, 0.5f);
    EXPECT_FLOAT_EQ(s.timeScale.back(), 1);
}

TEST_F(Counter, TheLightGoesOutAndReturnsOverASecond) {
    player->Perfect();
    EXPECT_FLOAT_EQ(light->Intensity(), 0);
    // The second is counted from the end of the shadow step; until then the light stays out.
    Until([&] { return !GameManager::Instance().isShadowing; });
    EXPECT_NEAR(light->Intensity(), 0, 1e-3);
    Seconds(0.2f);
    float early = light->Intensity();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.1f);  // slowly at first
    Seconds(0.8f);
    EXPECT_FLOAT_EQ(light->Intensity(), 1);
}

// The light comes back to the intensity it was given, counter after counter: returning to full
// left the player's authored 0.85 at 1, brighter for good.
TEST_F(Counter, TheLightReturnsToItsOwnIntensityAfterEveryCounter) {
    for (float authored : {0.85f, 0.4f, 1.0f}) {
        SCOPED_TRACE(authored);
        // A light of that intensity, with its setting new as the player's template makes them.
        engine::Object::Destroy(lightSetting);
        Frames(1);
        light->SetIntensity(authored);
        lightSetting = light->GetNode().AddComponent<PlayerLightSetting>();
        for (int counter = 0; counter < 2; ++counter) {
            player->Perfect();
            EXPECT_FLOAT_EQ(light->Intensity(), 0);
            Until([&] { return !GameManager::Instance().isShadowing; });
            Seconds(1.1f);
            EXPECT_FLOAT_EQ(light->Intensity(), authored) << "after counter " << counter + 1;
            Seconds(1);
            EXPECT_FLOAT_EQ(light->Intensity(), authored) << "it stays";
        }
    }
}

TEST_F(Counter, ThePlayerPassesThroughTheEnemyOnlyWhileShadowingOrNobodyAttacks) {
    GameManager& gm = GameManager::Instance();
    player->LightAttack();
    EXPECT_FALSE(gm.PlayerEnemyCollisionIgnored());
    Until([&] { return State() == PlayerState::IdleState; });
    EXPECT_TRUE(gm.PlayerEnemyCollisionIgnored());
    player->Perfect();
    Frames(1);
    EXPECT_TRUE(gm.isShadowing);
    // An attacker is registered here, which alone would make the bodies collide as in the light
    // attack above. Only the shadow step explains why they still pass.
    EXPECT_EQ(gm.attackingCharacters.size(), 1u);
    EXPECT_TRUE(gm.PlayerEnemyCollisionIgnored());
}

// A player taken away mid-slide (its scene unloaded: a demo woken, the menu chosen) leaves no shadow
// step, slow motion or attack behind for the next fight's collision rule.
TEST_F(Counter, APlayerGoneMidSlideLeavesNoShadowStepBehind) {
    GameManager& gm = GameManager::Instance();
    player->Perfect();
    Frames(5);
    ASSERT_TRUE(gm.isShadowing);
    engine::Object::Destroy(node);
    Frames(1);
    EXPECT_FALSE(gm.isShadowing);
    EXPECT_TRUE(gm.attackingCharacters.empty());
    EXPECT_FLOAT_EQ(engine.time.timeScale, 1);
    Frames(1);
    EXPECT_TRUE(gm.PlayerEnemyCollisionIgnored());  // nobody attacks
}

TEST_F(Counter, ARedAttackInTheDodgeVolumeIsAPerfectDodge) {
    auto* dummyBladeShape = dummyBlade->GetNode().Find<engine::BoxShape>();
    DummyPlays("Slash");
    // The overlap is reported by hand, without a physics step. Both calls pass the same shape, so
    // only the enemy's current clip decides whether it is a dodge.
    dodgeBox->OnOverlapBegin(*dummyBladeShape);
    EXPECT_EQ(dodgesHeard, 0);
    EXPECT_FALSE(GameManager::Instance().isShadowing);
    DummyPlays("RedSlash");
    dodgeBox->OnOverlapBegin(*dummyBladeShape);
    EXPECT_EQ(dodgesHeard, 1);
    EXPECT_TRUE(GameManager::Instance().isShadowing);
    EXPECT_EQ(Clip(), "Counter");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ParryRedLight"), 1);
}

TEST_F(Counter, APerfectParryOfABlueBlowCountersWithoutAnAnswer) {
    player->ParryStart();
    // 0.05 s after the parry starts is early enough to be perfect.
    Seconds(0.05f);
    AtkInfo blue;
    blue.attackType = AttackType::Blue;
    blue.impulse = 10;
    blue.parryDir = 1;
    float before = ShaQi(weapon->weapon_1_SO);
    player->ParrySuccess(blue);
    EXPECT_EQ(State(), PlayerState::AttackState);
    EXPECT_EQ(Clip(), "Counter");
    // The blow carries an impulse of 10, but a perfect parry takes nothing from the gauge.
    EXPECT_FLOAT_EQ(ShaQi(weapon->weapon_1_SO), before);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ParryWhiteLight"), 1);
    EXPECT_FALSE(camera->isShaking);
}

}  // namespace combat_test
