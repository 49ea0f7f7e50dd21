// What the minion shows: its warning lights and its overhead bars.
#include "MinionFixture.h"

namespace minion_test {

class MinionTelegraph : public MinionWorld {
protected:
    // A null light is dereferenced here, so tests call this only after MakeMinion has set up the
    // lights.
    engine::Light2D* Light(WarningLight* w) { return w->GetNode().Find<engine::Light2D>(); }
    // Rest: invisible, intensity 1, scale 1; the authored colour stays.
    void ExpectAtRest(WarningLight* w) {
        engine::Light2D* l = Light(w);
        EXPECT_EQ(l->GetColor().a, 0);
        EXPECT_EQ(l->GetColor().r, 1);
        EXPECT_EQ(l->Intensity(), 1);
        EXPECT_EQ(w->GetNode().LocalScale().x, 1);
        EXPECT_FALSE(w->IsFlashing());
    }
};

TEST_F(MinionTelegraph, ASuppressedLightShowsNothingWhenSwitchedOn) {
    MakeMinion();
    red->dontPlay = true;
    red->GetNode().SetActive(true);
    Frames(5);
    ExpectAtRest(red);
}

TEST_F(MinionTelegraph, TheAttackLetsTheLightsFlashAndHurtOrDeathResetsThemAtOnce) {
    // Both passes start from 10 health: a blow of 5 leaves 5 and gives the hurt state, a blow of
    // 50 kills.
    for (bool death : {false, true}) {
        MakeMinion();
        Attack(2);
        EXPECT_FALSE(red->dontPlay);
        red->GetNode().SetActive(true);
        Frames(12);
        ASSERT_TRUE(red->IsFlashing());
        EXPECT_GT(Light(red)->GetColor().a, 0);
        EXPECT_GT(red->GetNode().LocalScale().x, 1);
        minion->currentHP = 10;
        // The red attack is armoured: a Shadow blow gets through.
        minion->TakeDamage(Blow(death ? 50 : 5, 0, AttackType::Shadow));
        EXPECT_EQ(minion->currentMinionState, death ? MinionState::DieState : MinionState::HurtState);
        // No frame runs between TakeDamage and this check, so the reset has to happen inside the
        // damage call, not in a later update.
        ExpectAtRest(red);  // in the same frame
        EXPECT_TRUE(red->dontPlay);
        engine::Object::Destroy(root);
        Frames(1);
    }
}

TEST_F(MinionTelegraph, AFlashLastsHalfASecondOfGameTimeTwoSecondsAtAQuarter) {
    for (float scale : {1.0f, 0.25f}) {
        MakeMinion();
        TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("test", scale);
        blue->dontPlay = false;
        blue->GetNode().SetActive(true);
        int frames = 0;
        // The cap of 1000 frames turns a flash that never ends into a failed expectation instead
        // of a hang.
        while (blue->IsFlashing() && frames < 1000) {
            engine.RunFrame(kDt);
            ++frames;
        }
        // The frame count times kDt is unscaled time: at scale 0.25 half a second of game time
        // takes 0.5 / 0.25 = 2 s. Three frames of slack cover the start and end steps.
        EXPECT_NEAR(frames * kDt, 0.5f / scale, 3 * kDt) << scale;
        ExpectAtRest(blue);
        slow.Release();
        engine::Object::Destroy(root);
        Frames(1);
    }
}

TEST_F(MinionTelegraph, HealthShowsAtOnceShaQiEasesInAQuarterSecondAndTimeZeroHoldsIt) {
    MakeMinion();
    Seconds(0.3f);
    // The blow takes 60 from both values, so both bars head for 0.4, one at once and the other by
    // easing.
    minion->TakeDamage(Blow(60, 60));
    EXPECT_FLOAT_EQ(healthBar->FillAmount(), 0.4f);  // the same frame
    EXPECT_GT(shaqiBar->FillAmount(), 0.9f);         // a first small step only
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(shaqiBar->FillAmount(), 0.4f);

    TimeScaleMixer::Source frozen = TimeScaleMixer::Instance().Add("test", 0);
    Frames(1);
    // Health goes from 40 to 20, a fill of 0.2, while the eased bar still holds the 0.4 it had
    // reached.
    minion->TakeDamage(Blow(20, 20));
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(healthBar->FillAmount(), 0.2f);
    EXPECT_FLOAT_EQ(shaqiBar->FillAmount(), 0.4f);  // stands still with the game
    frozen.Release();
    // Slightly more than the quarter second of easing, which runs only now that game time moves
    // again.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(shaqiBar->FillAmount(), 0.2f);
}

TEST_F(MinionTelegraph, TheCanvasFollowsTheBodyWithoutTurning) {
    MakeMinion();
    engine.BeginConstruction();
    auto* canvas = root->CreateChild("Canvas")->AddComponent<Minion_1_Canvas>();
    engine.EndConstruction();
    canvas->father = mnode;
    canvas->canvasOffset = {0, 15, 0};
    mnode->SetLocalPosition({55, 10, 0});
    mnode->SetLocalScale({1, 1, 1});
    Frames(1);
    EXPECT_NEAR(canvas->GetNode().WorldPosition().x, 55, 0.5f);
    // The height is compared with where the body is after the frame, so vertical movement during
    // that frame does not matter.
    EXPECT_NEAR(canvas->GetNode().WorldPosition().y, mnode->WorldPosition().y + 15, 0.01f);
    EXPECT_EQ(canvas->GetNode().LocalScale().x, 1);
}

}  // namespace minion_test
