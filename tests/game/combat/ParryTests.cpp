// The guard: raising and lowering it, its volume, perfect and ordinary parries and what they cost,
// the answers, and the volume that answers a perfect parry.
#include "CombatFixture.h"

#include "game/Scripts/General/HitLog.h"

namespace combat_test {

class Guard : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        MakeFighter();
        MakeDummy(8);
        Frames(2);
        EventCenter::Instance().AddEventListener(
            Events::PerfectParry, engine::Callback<void()>::Lambda([this] { ++perfectHeard; }));
    }
    AtkInfo Blow(AttackType type, int impulse, int parryDir = 2) {
        AtkInfo a;
        a.attackType = type;
        a.impulse = impulse;
        a.parryDir = parryDir;
        a.cameraShakeMagnitude = 0.05f;
        a.cameraShakeDirection = {-1, 0};
        return a;
    }
    // Raises the guard and holds it `seconds`; the gauge in hand is then `shaqi`.
    void HoldGuard(float seconds, float shaqi = 100) {
        player->ParryStart();
        Seconds(seconds);
        weapon->currentWeaponSO->currentShaQi = shaqi;
    }
    bool GuardOpen() const { return guard->boxCollider->Enabled(); }
    int perfectHeard = 0;
};

TEST_F(Guard, RaisingAndLoweringTheGuard) {
    EXPECT_FALSE(GuardOpen());
    Key("s", true);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::ParryState);
    EXPECT_TRUE(player->isParrying);
    EXPECT_TRUE(player->IsInvulnerable());
    EXPECT_TRUE(GuardOpen());
    EXPECT_EQ(weapon->currentWeaponSO, weapon->weapon_1_SO);
    EXPECT_FLOAT_EQ(player->speed, player->walkSpeed);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(player->parryTimer, player->perfectParryDuration);  // counts up to the window and stops
    EXPECT_LT(ShaQi(weapon->weapon_1_SO), 100 - 4.5f);                  // the guard drains the gauge
    Key("s", false);
    Frames(1);
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_FALSE(GuardOpen());
    EXPECT_FALSE(player->IsInvulnerable());
    EXPECT_FLOAT_EQ(player->parryTimer, 0);
}

TEST_F(Guard, AnUnarmedPlayerIsMeasuredByTheStandSet) {
    weapon->stand_SO->currentShaQi = 4;
    player->ParryStart();
    EXPECT_EQ(State(), PlayerState::IdleState);
    EXPECT_FALSE(player->isParrying);
    EXPECT_EQ(weapon->currentWeaponSO, weapon->stand_SO);
}

TEST_F(Guard, APreAttackCaughtInTheFirstTenthIsPerfect) {
    DummyPlays("Smash");
    player->ParryStart();
    Seconds(0.1f);
    float before = ShaQi(weapon->weapon_1_SO);
    tell->parryDir = ParryDir::BottomAtk;
    tell->GetNode().Find<engine::BoxShape>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(perfectHeard, 1);
    EXPECT_NEAR(ShaQi(weapon->weapon_1_SO), before, 0.2f);  // only the guard's own drain
    EXPECT_EQ(Clip(), "Answer3");                           // BottomAtk answers with element 3
    EXPECT_TRUE(parryReturn->boxCollider->Enabled());
    auto hits = HitLog::Instance().ThisFrame();
    ASSERT_FALSE(hits.empty());
    EXPECT_TRUE(hits[0].parried);
    EXPECT_TRUE(hits[0].perfect);
    EXPECT_EQ(hits[0].impulse, 15);  // a heavy blow's parry record
}

TEST_F(Guard, OrdinaryParriesCostTheBlowsImpulse) {
    struct Case {
        AttackType type;
        int impulse;
        float start, left;
    };
    const Case cases[] = {
        {AttackType::Light, 10, 100, 90},
        {AttackType::Heavy, 15, 100, 85},
        {AttackType::Blue, 15, 100, 55},  // a blue blow costs three times
        {AttackType::Heavy, 15, 15.5f, 0.5f},
    };
    for (const Case& c : cases) {
        HoldGuard(0.3f, c.start);
        player->ParrySuccess(Blow(c.type, c.impulse));
        EXPECT_NEAR(ShaQi(weapon->weapon_1_SO), c.left, 1e-3) << static_cast<int>(c.type) << " " << c.start;
        EXPECT_EQ(Clip(), "Answer1");
        EXPECT_EQ(perfectHeard, 0);
        player->ParryCancel();
        Until([&] { return State() == PlayerState::IdleState; });
    }
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "ParrySuccess"), 4);
}

TEST_F(Guard, ThePerfectWindowCostsNothing) {
    HoldGuard(0.1f, 50);
    player->ParrySuccess(Blow(AttackType::Heavy, 15));
    EXPECT_FLOAT_EQ(ShaQi(weapon->weapon_1_SO), 50);
    EXPECT_EQ(perfectHeard, 1);
}

TEST_F(Guard, BlowsTheGuardCannotHold) {
    // Fifteen left is not enough; a red blow is never parried.
    for (auto [type, shaqi] : {std::pair{AttackType::Light, 15.0f}, std::pair{AttackType::Red, 100.0f}}) {
        HoldGuard(0.3f, shaqi);
        heard.guardDown.clear();
        player->ParrySuccess(Blow(type, 10));
        EXPECT_EQ(heard.guardDown, std::vector<CharacterIndex>{CharacterIndex::A});
        EXPECT_FALSE(player->IsInvulnerable());
        EXPECT_FALSE(GuardOpen());
        EXPECT_FLOAT_EQ(ShaQi(weapon->weapon_1_SO), shaqi);
        EXPECT_EQ(State(), PlayerState::ParryState);  // still in the pose; the blow will land
        EXPECT_EQ(Clip(), "Guard");
        player->ParryCancel();
    }
    EXPECT_TRUE(Logged("角色受到红光攻击"));
    // Records for another fighter, and parries outside the guard, are ignored.
    HoldGuard(0.3f, 100);
    AtkInfo other = Blow(AttackType::Light, 10);
    other.characterIndex = CharacterIndex::B;
    player->ParrySuccess(other);
    EXPECT_FLOAT_EQ(ShaQi(weapon->weapon_1_SO), 100);
}

TEST_F(Guard, TheAnswerEndsInTheGuardWhileHeldAndInIdleOnceReleased) {
    HoldGuard(0.3f);
    player->ParrySuccess(Blow(AttackType::Light, 10));
    UntilClip("Answer1", 0.1f);
    Until([&] { return Clip() != "Answer1"; });
    EXPECT_EQ(Clip(), "Guard");
    EXPECT_EQ(State(), PlayerState::ParryState);

    player->ParrySuccess(Blow(AttackType::Light, 10));
    UntilClip("Answer1", 0.1f);
    player->ParryCancel();  // the answer plays out first
    EXPECT_EQ(State(), PlayerState::ParryState);
    EXPECT_EQ(Clip(), "Answer1");
    float took = Until([&] { return State() == PlayerState::IdleState; });
    EXPECT_GT(took, 0.3f);  // the rest of the answer, with the parry's hit-stop
    EXPECT_LT(took, 0.7f);
    EXPECT_EQ(animation->currentAnimationSO, player->idle_SO);
}

TEST_F(Guard, ReleasingWhileHurtOnlyLowersTheGuard) {
    HoldGuard(0.3f);
    AtkInfo hit;
    hit.damage = 1;
    hit.hitedDir = 1;
    player->TakeDamage(hit);
    ASSERT_EQ(State(), PlayerState::HurtState);
    player->ParryCancel();
    EXPECT_EQ(State(), PlayerState::HurtState);
    EXPECT_FALSE(player->isParrying);
}

TEST_F(Guard, TheGuardVolumeAnswersOnlyItsOwnIndexAndSurvivesReenabling) {
    EventCenter::Instance().EventTrigger(Events::ParryStart, CharacterIndex::B);
    EXPECT_FALSE(GuardOpen());
    guard->SetEnabled(false);
    guard->SetEnabled(true);
    EXPECT_EQ(guard->parryDirDict.size(), 5u);
    EXPECT_EQ(guard->parryDirDict[ParryDir::EndAtk], 1);
    EventCenter::Instance().EventTrigger(Events::ParryStart, CharacterIndex::A);
    EXPECT_TRUE(GuardOpen());
}

TEST_F(Guard, TheReturnVolumeStaysOpenForItsGameTime) {
    auto openFrames = [&] {
        EventCenter::Instance().EventTrigger(Events::PerfectParry);
        int frames = 0;
        while (parryReturn->boxCollider->Enabled() && frames < 200) {
            Frames(1);
            ++frames;
        }
        return frames;
    };
    player->PlayAnimation(moves["A1"], 0);
    EXPECT_NEAR(openFrames(), 6, 1);  // 0.05 s
    TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("test", 0.25f);
    EXPECT_NEAR(openFrames(), 24, 1);  // four times as long in real time
    slow.Release();
    EXPECT_EQ(dummy->shaqiHits.size(), 2u);  // the dummy stands in it: one drain per opening
    dummy->shaqiHits.clear();
    // What it touches loses ShaQi only.
    parryReturn->OnOverlapBegin(*dummyNode->Find<engine::BoxShape>());
    ASSERT_EQ(dummy->shaqiHits.size(), 1u);
    EXPECT_TRUE(dummy->hits.empty());
    EXPECT_GE(dummy->shaqiHits[0].impulse, 4);  // the light base impulse 5 with its spread
    EXPECT_EQ(dummy->shaqiHits[0].hitedDir, -1);
}

}  // namespace combat_test
