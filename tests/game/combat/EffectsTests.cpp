// What a blow looks like where it lands, and the attack's blur from the bones: sparks and ink scaled
// by damage, the parry and dodge flashes, the pad's rumble, and the effect switches.
#include "CombatFixture.h"

#include "engine/render/Particles.h"
#include "game/Scripts/Effect/Bone.h"
#include "game/Scripts/Effect/BoneEffect.h"
#include "game/Scripts/Effect/HitEffects.h"
#include "game/Scripts/General/HitLog.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace combat_test {

class Effects : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        MakeFighter();
        fx = node->CreateChild("HitEffects")->AddComponent<HitEffects>();
        MakeDummy(8);
        Frames(2);
        // The pad is plugged in and given motors here, so that a rumble count of 0 in a test means
        // that nothing asked for a rumble.
        pad = &input->Gamepad();
        pad->Plug();
        pad->SetHasRumble(true);
    }
    void TearDown() override {
        // The switches are static and would outlive the test, so one that turned them off would
        // change the tests after it.
        SettingManager::openStickEffect = SettingManager::openBlurEffect = SettingManager::openTrailEffect =
            true;
        CombatWorld::TearDown();
    }
    struct Seen {
        int sparks, ink, white, blue, red, rumbles;
    };
    // Reads the particles alive at this moment and the pad's rumble count, so a test must call it
    // soon after the blow.
    Seen Now() const {
        return {fx->sparks->ParticleCount(),     fx->ink->ParticleCount(),
                fx->whiteFlash->ParticleCount(), fx->blueFlash->ParticleCount(),
                fx->redFlash->ParticleCount(),   pad->LastRumble().count};
    }
    // Enabling the box hits nothing by itself. The contact is found by the physics step of the
    // next frame, so a caller has to run one.
    void Open(engine::Node& volume) { volume.Find<engine::BoxShape>()->SetEnabled(true); }

    HitEffects* fx = nullptr;
    engine::GamepadDevice* pad = nullptr;
};

enum class Blow { PlayerHits, PlayerIsHit, OrdinaryParry, PerfectParry, PerfectDodge, Break };
struct BlowCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* what;
    Blow blow;
    bool switchesOn;
    // Whether each effect is expected at all; the amounts are checked in a separate test.
    bool sparks, ink, white, blue, red, rumble;
};

class EffectsOfABlow : public Effects, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(EffectsOfABlow, ShowsItsOwnEffect) {
    const BlowCase& c = GetParam();
    SettingManager::openStickEffect = SettingManager::openBlurEffect = SettingManager::openTrailEffect =
        c.switchesOn;
    switch (c.blow) {
        case Blow::PlayerHits:
            // Brings the dummy from x 8 to the player's own x, so that the blade's box reaches it
            // when opened.
            dummyNode->SetLocalPosition({0, 10, 0});
            player->EquipWeapon();
            player->PlayAnimation(moves["A1"], 0);
            Open(blade->GetNode());
            break;
        case Blow::PlayerIsHit:
            dummyNode->SetLocalPosition({0, 10, 0});
            dummyBlade->weaponSO->lightAttackBasicDamage = 10;
            Open(dummyBlade->GetNode());
            break;
        case Blow::OrdinaryParry:
        case Blow::PerfectParry:
            player->ParryStart();
            // Both parries meet the same volume, and only the time since the parry began differs:
            // 0.05 s is perfect and flashes blue, 0.4 s is ordinary and flashes white.
            Seconds(c.blow == Blow::PerfectParry ? 0.05f : 0.4f);
            Open(tell->GetNode());
            break;
        case Blow::PerfectDodge:
            EventCenter::Instance().EventTrigger(Events::PerfectDodge);
            break;
        case Blow::Break:
            EventCenter::Instance().EventTrigger(Events::EnemyShaQiBreak);
            break;
    }
    // One frame lets the physics step report the opened volume, and is short enough that the new
    // particles are still alive when counted.
    Frames(1);
    Seen s = Now();
    EXPECT_EQ(s.sparks > 0, c.sparks) << s.sparks;
    EXPECT_EQ(s.ink > 0, c.ink) << s.ink;
    EXPECT_EQ(s.white > 0, c.white);
    EXPECT_EQ(s.blue > 0, c.blue);
    EXPECT_EQ(s.red > 0, c.red);
    EXPECT_EQ(s.rumbles > 0, c.rumble);
}

// After the switch, the flags run sparks, ink, white, blue, red, rumble. A blow the player lands
// does not rumble, while one the player takes or parries does.
INSTANTIATE_TEST_SUITE_P(
    Combat, EffectsOfABlow,
    ::testing::Values(
        BlowCase{"PlayerBlowLands", Blow::PlayerHits, true, true, true, false, false, false, false},
        BlowCase{"PlayerIsHit", Blow::PlayerIsHit, true, true, true, false, false, false, true},
        BlowCase{"OrdinaryParry", Blow::OrdinaryParry, true, false, false, true, false, false, true},
        BlowCase{"PerfectParry", Blow::PerfectParry, true, false, false, false, true, false, true},
        BlowCase{"PerfectDodge", Blow::PerfectDodge, true, false, false, false, false, true, false},
        BlowCase{"ShaQiBreak", Blow::Break, true, false, false, false, false, false, true},
        BlowCase{"OffBlowLands", Blow::PlayerHits, false, false, false, false, false, false, false},
        // The rumble is no visual effect: the switches leave it alone.
        BlowCase{"OffPlayerIsHit", Blow::PlayerIsHit, false, false, false, false, false, false, true},
        BlowCase{"OffPerfectParry", Blow::PerfectParry, false, false, false, false, false, false, true},
        BlowCase{"OffPerfectDodge", Blow::PerfectDodge, false, false, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<BlowCase>& info) { return std::string(info.param.what); });

TEST_F(Effects, SparksGrowWithDamageAndFlyAwayFromTheAttacker) {
    struct Case {
        int damage, hitedDir, sparks, ink;
    };
    // The spark counts fit 5 plus half the damage, held at 40: 10 gives 10, 30 gives 20, and 500
    // would give 255. A blow of 0 still throws 5 sparks but no ink.
    for (Case c : {Case{10, 1, 10, 3}, Case{30, -1, 20, 7}, Case{500, 1, 40, 14}, Case{0, 1, 5, 0}}) {
        SCOPED_TRACE(c.damage);
        // Particles of the case before would otherwise be added to this one's count.
        fx->sparks->Clear();
        fx->ink->Clear();
        // No frame runs after this call, so the sparks are still exactly at the point given and
        // can be compared without a tolerance.
        fx->HitLanded({5, 7, 0}, c.damage, c.hitedDir, false);
        EXPECT_EQ(fx->sparks->ParticleCount(), c.sparks);
        EXPECT_EQ(fx->ink->ParticleCount(), c.ink);
        for (auto& p : fx->sparks->Particles()) {
            EXPECT_FLOAT_EQ(p.pos.x, 5);
            EXPECT_FLOAT_EQ(p.pos.y, 7);
            // The product is negative when the two signs differ: with a direction of 1 the
            // attacker is on the right and the sparks must move left. A spark with no sideways
            // speed would fail.
            EXPECT_LT(p.vel.x * c.hitedDir, 0);  // a blow from the right throws them left
        }
    }
    EXPECT_EQ(pad->LastRumble().count, 0);  // not the player's hit
}

TEST_F(Effects, TheLandedBlowsSparksStartWhereTheVolumesMeet) {
    dummyNode->SetLocalPosition({4, 10, 0});  // the blade (x 1..11) and the dummy (0..8) share 1..8
    player->EquipWeapon();
    player->PlayAnimation(moves["A1"], 0);
    Open(blade->GetNode());
    Frames(1);
    ASSERT_GT(fx->sparks->ParticleCount(), 0);
    // The log is read straight after the frame that made the hit, since it is asked for the hits
    // of the current frame only.
    auto hits = HitLog::Instance().ThisFrame();
    ASSERT_EQ(hits.size(), 1u);
    // Inside the part both boxes cover, not at either centre.
    engine::Bounds a = blade->GetNode().Find<engine::BoxShape>()->GetBounds();
    engine::Bounds b = dummyNode->Find<engine::BoxShape>()->GetBounds();
    EXPECT_GT(hits[0].point.x, std::max(a.Min().x, b.Min().x));
    EXPECT_LT(hits[0].point.x, std::min(a.Max().x, b.Max().x));
    // The bounds above are not enough: the blade's centre, 6, and the dummy's, 4, both lie within
    // 1..8, so a point taken from either centre would pass them.
    EXPECT_NE(hits[0].point.x, a.center.x);
    EXPECT_NE(hits[0].point.x, b.center.x);
    // The sparks come from the point in the log. The tolerance leaves room for a spark that has
    // already moved.
    for (auto& p : fx->sparks->Particles()) EXPECT_NEAR(p.pos.x, hits[0].point.x, 2);
}

TEST_F(Effects, APadWithoutMotorsStaysStill) {
    pad->SetHasRumble(false);
    EventCenter::Instance().EventTrigger(Events::EnemyShaQiBreak);
    EXPECT_EQ(pad->LastRumble().count, 0);
    // The same event now rumbles, which shows that the silence before came from the missing motors
    // and not from the event.
    pad->SetHasRumble(true);
    EventCenter::Instance().EventTrigger(Events::EnemyShaQiBreak);
    EXPECT_EQ(pad->LastRumble().count, 1);
    EXPECT_GT(pad->LastRumble().low, 0);
    EXPECT_GT(pad->LastRumble().seconds, 0);
}

TEST_F(Effects, ASquashedAttackBoneBlursThePlayerWhileTheSwitchIsOn) {
    engine::Node* sword = node->CreateChild("Sword");
    sword->AddComponent<Bone>();
    player->boneEffect = node->AddComponent<BoneEffect>();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        SettingManager::openBlurEffect = on;
        // Cleared on each pass, so a value left by the pass with the switch on cannot be taken for
        // a blur in the pass with it off.
        player->blurMaterial->SetFloat("_BlurAmount", 0);
        sword->SetLocalScale({-0.5f, 1, 1});
        player->LightAttack();
        // Thirty frames, a quarter of a second, leave the attack still running, which the next
        // check confirms.
        Frames(30);
        ASSERT_EQ(State(), PlayerState::AttackState);
        // Detection does not depend on the switch: the flag and the strength are set in both
        // passes, and only the write to the material is held back.
        EXPECT_TRUE(player->canBlur);
        EXPECT_FLOAT_EQ(player->blurStrength, 0.005f);
        EXPECT_FLOAT_EQ(player->blurMaterial->GetFloat("_BlurAmount"), on ? 0.005f : 0);
        // Back at full scale the bone no longer counts as squashed, and the blur ends within one
        // frame although the attack goes on.
        sword->SetLocalScale({1, 1, 1});
        Frames(1);
        EXPECT_FALSE(player->canBlur);
        // The next pass needs an idle player, so that its light press opens a new attack instead
        // of falling into this one.
        Until([&] { return State() == PlayerState::IdleState; }, 3);
    }
}

}  // namespace combat_test
