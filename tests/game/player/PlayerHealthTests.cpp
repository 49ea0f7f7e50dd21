/*
 * Covers what changes the player's health and gauge: medicine, hits with their recoil and short
 * invulnerability, regeneration, death and the debug hits. Tests set the gauges directly, call
 * Medicine or TakeDamage, and run frames to watch the effect unfold. Hits are built with Hit,
 * whose arguments are direction, damage, impulse and repel, in that order. The HUD's part in the
 * medicine is played by the test itself, through the callback kept in heard.medicine.
 */
#include "PlayerFixture.h"
#include "engine/resources/Resources.h"

#include "engine/physics/Body.h"
#include "game/Scripts/Player/PlayerDebugKeys.h"

namespace player_test {

TEST_F(Player, MedicineHealsFortyPercentAfterPointThreeSecondsAndAHitDoesNotStopIt) {
    MakePlayer();
    Frames(2);
    player->currentHP = 30;
    Press("e");  // nothing bound: only the handler below counts
    player->Medicine();
    EXPECT_FALSE(player->canHeal);
    EXPECT_EQ(State(), PlayerState::MedicineState);
    EXPECT_EQ(Clip(), "Medicine");
    ASSERT_EQ(heard.medicine.size(), 1u);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "恢复生命"));
    // 35 frames, about 0.292 s, end just before the healing starts at 0.3 s.
    Seconds(0.29f);
    EXPECT_FLOAT_EQ(player->currentHP, 30);
    Seconds(0.21f);
    // At 0.5 s the healing has run for 0.2 s and added about 20, half of the 40 it gives in all.
    EXPECT_NEAR(player->currentHP, 50, 1);
    player->TakeDamage(Hit(1, 20));
    Seconds(1);
    // The result is 30 + 40 = 70: the hit for 20 taken midway neither stops the healing nor lowers
    // its end value.
    EXPECT_FLOAT_EQ(player->currentHP, 70);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Recover"), sounds.end());
    // The cool-down is the HUD's: medicine stays locked until it calls back.
    player->SetInvulnerable(false);
    Seconds(1);
    player->Medicine();
    // Still one event, so the second call was refused before it reached the HUD.
    EXPECT_EQ(heard.medicine.size(), 1u);
    heard.medicine[0]();
    EXPECT_TRUE(player->canHeal);
}

TEST_F(Player, MedicineNeverHealsPastTheMaximum) {
    MakePlayer();
    Frames(2);
    player->currentHP = 80;
    player->Medicine();
    Seconds(1);
    // 80 + 40 would be 120; the gauge stops at its maximum of 100.
    EXPECT_FLOAT_EQ(player->currentHP, 100);
}

TEST_F(Player, MedicineIsRefusedWhileWalkingAndItsEndCanBeWalkedOutOf) {
    MakePlayer();
    Frames(2);
    Key("d", true);
    Frames(2);
    player->Medicine();
    // canHeal turns false as soon as medicine is taken, so true here means the request was
    // refused.
    EXPECT_TRUE(player->canHeal);
    Key("d", false);
    Frames(2);
    player->Medicine();
    ASSERT_EQ(State(), PlayerState::MedicineState);
    Key("d", true);
    float t = Until([&] { return State() != PlayerState::MedicineState; });
    // The clip lasts 1 s, so a held direction ends the state at 70% of it, well before the 98% of
    // an undisturbed one.
    EXPECT_NEAR(t, 0.7f, 0.03f);
    EXPECT_EQ(State(), PlayerState::MoveState);
    Key("d", false);
}

TEST_F(Player, AMedicineLeftAloneEndsInIdleAt98Percent) {
    MakePlayer();
    Frames(2);
    player->Medicine();
    float t = Until([&] { return State() != PlayerState::MedicineState; });
    EXPECT_NEAR(t, 0.98f, 0.03f);
    EXPECT_EQ(State(), PlayerState::IdleState);
}

// faceDir, hitedDir, the recoil clip and the sign of the push along x.
struct KnockBack {
    int faceDir, hitedDir;
    const char* clip;
    float pushSign;
};

TEST_F(Player, AHitKnocksThePlayerAwayFromTheAttackerOnEitherSide) {
    // The four cases pair both facings with both directions. Equal signs give HurtBack and
    // opposite ones HurtFront, while the push always runs against hitedDir.
    for (KnockBack k : {KnockBack{1, 1, "HurtBack", -1}, KnockBack{1, -1, "HurtFront", 1},
                        KnockBack{-1, -1, "HurtBack", 1}, KnockBack{-1, 1, "HurtFront", -1}}) {
        SCOPED_TRACE(testing::Message() << "faceDir " << k.faceDir << " hitedDir " << k.hitedDir);
        MakePlayer(0, [&](game::Player& p) { p.faceDir = k.faceDir; });
        // The scale has to match faceDir from the start, or the player would begin with a turn.
        node->SetLocalScale({static_cast<float>(k.faceDir), 1, 1});
        Frames(2);
        player->TakeDamage(Hit(k.hitedDir, 5, 5, 80));
        EXPECT_EQ(State(), PlayerState::HurtState);
        EXPECT_EQ(Clip(), k.clip);
        // The trigger's distance is relative to the facing: with faceDir -1 and a push to the
        // right it is 1 * -1 * 80 = -80, which the mirrored player turns into a move along
        // positive x.
        EXPECT_EQ(animation->currentAnimationSO->shiftTriggerList.at(0),
                  ShiftTrigger(0.05f, k.pushSign * k.faceDir * 80, 5));
        Seconds(0.2f);  // 0.08 s of it is the camera's hit-stop
        EXPECT_GT(body->Velocity().x * k.pushSign, 20);
        // Recovered, the player faces the last attacker.
        Until([&] { return State() == PlayerState::IdleState; });
        EXPECT_EQ(player->faceDir, k.hitedDir);
        EXPECT_EQ(ScaleX(), static_cast<float>(k.hitedDir));
        EXPECT_EQ(body->Velocity().x, 0);
        // Removes this player and runs a frame, so the next case does not start with two of them
        // in the world.
        engine::Object::Destroy(node);
        Frames(1);
    }
}

TEST_F(Player, ASecondHitPushesAgainOnlyWithAnotherRepel) {
    MakePlayer();
    Frames(2);
    player->TakeDamage(Hit(1, 1, 1, 80));
    Seconds(0.15f);
    // Taken while the first push is under way, as the speed the repeated hit must not restore.
    float v = body->Velocity().x;
    Seconds(0.1f);
    player->TakeDamage(Hit(1, 1, 1, 80));
    Frames(1);
    EXPECT_LT(std::fabs(body->Velocity().x), std::fabs(v));  // no new push, drag keeps slowing
    // The repel changes from 80 to 120, so this hit pushes anew and the speed jumps beyond 100 to
    // the left.
    player->TakeDamage(Hit(1, 1, 1, 120));
    Frames(1);
    EXPECT_LT(body->Velocity().x, -100);
}

TEST_F(Player, AHitMakesThePlayerUnhittableForPointOneSeconds) {
    MakePlayer();
    camera->enableHitStop = false;  // it would hold game time still for a moment
    Frames(2);
    player->TakeDamage(Hit(1, 1, 1));
    EXPECT_TRUE(player->IsInvulnerable());
    float t = Until([&] { return !player->IsInvulnerable(); }, 1);
    EXPECT_NEAR(t, 0.1f, kDt);
    // Runs well past the first 0.1 s to show that the invulnerability does not come back.
    Seconds(0.2f);
    EXPECT_FALSE(player->IsInvulnerable());
}

TEST_F(Player, AHitBiggerThanTheGaugeLeavesPointOneAndLowersTheGuardAtOnce) {
    MakePlayer(0, [](game::Player& p) { p.currentCharacterIndex = CharacterIndex::A; });
    Frames(2);
    // The impulse of 50 exceeds these 12, so the gauge ends at 0.1 instead of going negative or to
    // zero.
    weapon->stand_SO->currentShaQi = 12;
    player->TakeDamage(Hit(1, 1, 50));
    EXPECT_FLOAT_EQ(weapon->stand_SO->currentShaQi, 0.1f);
    EXPECT_EQ(heard.guardDown, std::vector<CharacterIndex>{CharacterIndex::A});
    // Unlike an ordinary hit, one that breaks the gauge leaves the player open at once.
    EXPECT_FALSE(player->IsInvulnerable());
    ASSERT_FALSE(heard.shaqi.empty());
    // The event carries the gauge as a fraction of its maximum: 0.1 / 100 = 0.001.
    EXPECT_FLOAT_EQ(heard.shaqi.back(), 0.001f);
}

TEST_F(Player, RegenerationPausesForOneAndAHalfSecondsWhileTheLastSetKeepsRegenerating) {
    MakePlayer();
    Frames(2);
    // Puts the first weapon in use, which makes the stand set the last one; both gauges are
    // watched from here.
    player->EquipWeapon();
    auto& w1 = *weapon->weapon_1_SO;
    auto& stand = *weapon->stand_SO;
    w1.currentShaQi = 40;
    w1.recoverShaQiTimer = 0;  // as a heavy attack leaves it
    stand.currentShaQi = 20;
    Seconds(1.4f);
    EXPECT_FLOAT_EQ(w1.currentShaQi, 40);
    // The last set gains 10 a second without a pause, so 1.4 s add 14.
    EXPECT_NEAR(stand.currentShaQi, 20 + 14, 0.2f);
    Seconds(1.1f);
    // 2.5 s have passed in all; less the pause of 1.5 s, one second remains and adds 10.
    EXPECT_NEAR(w1.currentShaQi, 40 + 10, 1.5f);
    player->UpdateShaQi(500, true);
    // 40 or more plus 500 is held at the maximum of 100.
    EXPECT_FLOAT_EQ(w1.currentShaQi, 100);
}

TEST_F(Player, AFatalHitStillHurtsShakesAndKnocksBackThenTheMainMenuFollowsAfterTwoSeconds) {
    // The way back runs through the faded scene change, which needs the interface root and fade panel.
    engine::Resources::Install(engine, SHAQI_TEST_ASSETS);
    bool menu = false;
    // Registered before the fatal hit, because the scene change looks the scene up by this name;
    // the flag shows when it is built.
    engine.Scenes().Register("MainMenuScene", [&](engine::Scene&) {
        menu = true;
        return true;
    });
    MakePlayer();
    Frames(2);
    player->TakeDamage(Hit(1, 500, 0, 80));
    EXPECT_FLOAT_EQ(player->currentHP, 0);
    EXPECT_EQ(heard.died, 1);
    EXPECT_EQ(State(), PlayerState::HurtState);
    EXPECT_TRUE(camera->isShaking);
    EXPECT_FALSE(player->canSwitchState);
    // The recoil is set up, though the frozen pose never reaches its push.
    EXPECT_EQ(Clip(), "HurtBack");
    EXPECT_EQ(animation->currentAnimationSO->shiftTriggerList.at(0), ShiftTrigger(0.05f, -80, 5));
    // The input stops at once.
    Press("space");
    EXPECT_EQ(State(), PlayerState::HurtState);
    Seconds(1.5f);
    // At 1.5 s the player is already fading and blurring, but the menu has not been loaded yet.
    EXPECT_LT(sprite->color.a, 1);
    EXPECT_GT(player->blurMaterial->GetFloat("_BlurAmount"), 0);
    EXPECT_FALSE(menu);
    Until([&] { return menu; }, 1);
    EXPECT_TRUE(menu);
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    // The player belonged to the scene that was left, so none is found afterwards.
    EXPECT_EQ(engine.FindFirst<game::Player>(), nullptr);
}

TEST_F(Player, DebugHitsComeFromTheFacedSideOrFromBehind) {
    MakePlayer();
    Frames(2);
    player->faceDir = -1;
    // The second argument flips the side: false gives hitedDir equal to faceDir, true gives its
    // opposite.
    EXPECT_EQ(PlayerDebugKeys::DebugHit(*player, false).hitedDir, -1);
    EXPECT_EQ(PlayerDebugKeys::DebugHit(*player, true).hitedDir, 1);
    engine.Install(engine::SystemSlot::DebugKeys, std::make_unique<PlayerDebugKeys>());
    Key("f10", true);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::HurtState);
    EXPECT_EQ(Clip(), "HurtFront");
    EXPECT_FLOAT_EQ(player->currentHP, 90);
    // Lifts the invulnerability left by the first hit, which could otherwise hide a second one
    // raised by the held key.
    player->SetInvulnerable(false);
    Seconds(0.5f);  // held: one hit per press
    EXPECT_FLOAT_EQ(player->currentHP, 90);
    Key("f10", false);
}

}  // namespace player_test
