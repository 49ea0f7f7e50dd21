// The minion's states: combos, facing during an end attack, the guard's invulnerability, death and
// the next endless minion, and the timed windows at any frame rate.
#include "MinionFixture.h"

namespace minion_test {

class MinionStates : public MinionWorld {
protected:
    void SetUp() override {
        MinionWorld::SetUp();
        AnimationManagement::PlaySound() = [this](const engine::AudioClipPtr& c) {
            played.push_back(c->Name());
        };
    }
    static engine::AudioClipPtr Sound(const std::string& name) {
        return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<int16_t>(80));
    }
    // Counts what a record's windows and marks raise.
    void Listen(const std::string& window, const std::string& mark) {
        EventCenter::Instance().AddEventListener(
            Events::AnimationWindow(window),
            engine::Callback<void(bool)>::Lambda([this](bool v) { windowEdges.push_back(v); }));
        EventCenter::Instance().AddEventListener(Events::AnimationMark(mark),
                                                 engine::Callback<void()>::Lambda([this] { ++marks; }));
    }
    std::vector<std::string> played;
    std::vector<bool> windowEdges;
    int marks = 0;
};

TEST_F(MinionStates, AComboWithoutAnEndStopsItsLastMovesEntriesButStillReturnsToIdle) {
    MakeMinion();
    rec["MOpen1"]->audioInfoList.push_back({Sound("Early"), 0.1f});
    rec["MOpen2"]->audioInfoList.push_back({Sound("Late"), 0.4f});  // past nextComboTime 0.3
    rec["MOpen2"]->triggerWindows.push_back({"OpenMark", 0.45f});
    Listen("OpenWindow", "OpenMark");
    Attack(4);
    Until([&] { return MClip() == "MOpen2" && manim->IsCurrentClip(); }, 2);
    Until([&] { return minion->currentMinionState != MinionState::AttackState; }, 2);
    EXPECT_EQ(minion->currentMinionState, MinionState::IdleState);
    EXPECT_EQ(MClip(), "MIdle");
    EXPECT_EQ(played, (std::vector<std::string>{"Early"}));
    EXPECT_EQ(marks, 0);
}

TEST_F(MinionStates, AnEndAttackFreezesTheFacingOnlyWhenFacingRight) {
    for (float side : {+1.0f, -1.0f}) {
        MakeMinion(40);
        minion->TargetDetected(Foe(40 + 10 * side));
        Attack(1);  // one heavy end attack
        Frames(2);
        EXPECT_EQ(minion->faceDir, side > 0 ? 1 : -1);
        EXPECT_EQ(minion->dontFlip, side > 0) << side;
        foe->SetLocalPosition({40 - 10 * side, 10, 0});  // the foe steps behind
        Frames(2);
        // Facing right holds; facing left turns to the foe.
        EXPECT_EQ(minion->faceDir, 1) << side;
        engine::Object::Destroy(root);
        engine::Object::Destroy(foe);
        Frames(1);
    }
}

TEST_F(MinionStates, HitsDuringTheGuardDoNothingUntilAnEarlierTimerClearsTheInvulnerability) {
    MakeMinion(40, [](Minion& m) {
        m.maxHP = 1000;
        m.minWaitingDuration = m.maxWaitingDuration = 5;  // the AI keeps the state it is put in
    });
    // An attacker with a hit volume touching the minion.
    engine.BeginConstruction();
    engine::Node* hitter = engine.CreateNode("Hitter");
    hitter->SetLocalPosition({30, 10, 0});
    auto* anim = hitter->AddComponent<engine::AnimationPlayer>();
    SO slash = Atk("HSlash", AttackType::Light, true);
    anim->AddClip(slash->animationClip);
    auto* hitterAnim = hitter->AddComponent<PlayerAnimation>();
    engine::Node* bladeNode = hitter->CreateChild("Blade");
    bladeNode->SetTag("Player");
    auto* blade = bladeNode->AddComponent<game::Attack>();
    blade->weaponSO = std::make_shared<WeaponSO>();
    blade->weaponSO->lightAttackBasicDamage = 10;
    engine.EndConstruction();
    hitterAnim->ChangeAnimation(slash, 0);

    minion->SwitchMinionState(MinionState::ParryState);
    blade->OnOverlapBegin(*mshape);
    EXPECT_EQ(minion->currentHP, 1000);  // skipped while guarding

    minion->SwitchMinionState(MinionState::IdleState);
    minion->TakeDamage(Blow(10));  // hurt, with its 0.1 s of invulnerability
    minion->SwitchMinionState(MinionState::ParryState);
    EXPECT_TRUE(minion->IsInvulnerable());
    Seconds(0.3f);  // the hit's hit-stop holds game time for a moment first
    ASSERT_EQ(minion->currentMinionState, MinionState::ParryState);
    EXPECT_FALSE(minion->IsInvulnerable());  // the older timer ran out inside the guard
    const float hp = minion->currentHP;
    blade->OnOverlapBegin(*mshape);
    EXPECT_LT(minion->currentHP, hp);
}

TEST_F(MinionStates, AnEndlessDeathBringsOneNewMinionWhenTheDeathClipIsNearlyOver) {
    engine.Scenes().SetActive(engine.Scenes().CreateEmpty("EndlessModeScene"));
    EnemySpawnManager* spawner = MakeSpawner(0);
    MakeMinion();
    engine::Ref<engine::Node> body(mnode), templateRoot(root);
    minion->TakeDamage(Blow(100));
    ASSERT_EQ(minion->currentMinionState, MinionState::DieState);
    EXPECT_TRUE(mheard.levels.empty());  // not when health runs out
    float fractionBefore = -1;           // of the death clip, a frame before the spawn
    int frames = 0;
    while (mheard.levels.empty() && frames++ < 400) {
        if (body && manim->IsCurrentClip()) fractionBefore = Fraction();
        Frames(1);
    }
    ASSERT_EQ(mheard.levels, (std::vector<int>{1}));
    // The death clip lasts 1 s: the spawn comes in the frame that takes it to 97 %.
    EXPECT_LT(fractionBefore, 0.97f);
    EXPECT_GE(fractionBefore + kDt, 0.97f);
    Seconds(1.5f);
    EXPECT_EQ(mheard.levels, (std::vector<int>{1}));
    EXPECT_EQ(spawner->level, 1);
    EXPECT_FALSE(templateRoot);  // body, bars and all
}

TEST_F(MinionStates, AttackWindowsOpenAndCloseOnceAtAnyFrameRate) {
    struct Case {
        float dt, timeScale;
    };
    // Each case listens under names of its own: records keep their names for the run.
    std::vector<std::string> names;
    for (const Case& c :
         {Case{1 / 30.0f, 1}, Case{1 / 120.0f, 1}, Case{1 / 240.0f, 1}, Case{1 / 120.0f, 0.25f}}) {
        MakeMinion();
        names.push_back("HeavyWindow" + std::to_string(names.size()));
        names.push_back("HeavyMark" + std::to_string(names.size()));
        rec["MHeavy"]->durationWindows = {{names[names.size() - 2], 0.2f, 0.1f}};
        rec["MHeavy"]->triggerWindows = {{names.back(), 0.25f}};
        windowEdges.clear();
        marks = 0;
        Listen(names[names.size() - 2], names.back());
        TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("test", c.timeScale);
        Attack(1);
        for (int i = 0; i < 2000 && minion->currentMinionState == MinionState::AttackState; ++i)
            engine.RunFrame(c.dt);
        EXPECT_EQ(windowEdges, (std::vector<bool>{true, false})) << c.dt << " x" << c.timeScale;
        EXPECT_EQ(marks, 1) << c.dt << " x" << c.timeScale;
        slow.Release();
        engine::Object::Destroy(root);
        Frames(1);
    }
}

// A recoil and an attack end when their clip is nearly over, whatever the frame rate. At 60 and
// 30 frames per second a 0.5 s recoil or a 0.6 s attack plays out in a whole number of steps, so a
// fraction that wraps at the clip's end lands in the same few percent short of it every play.
TEST_F(MinionStates, RecoilAndAttackEndAtAnyFrameRate) {
    for (float dt : {1 / 30.0f, 0.0166667f, 1 / 120.0f, 1 / 240.0f}) {
        MakeMinion(40, [](Minion& m) { m.maxHP = 1000; });
        minion->TakeDamage(Blow(1));
        ASSERT_EQ(minion->currentMinionState, MinionState::HurtState) << dt;
        for (int i = 0; i < 2000 && minion->currentMinionState == MinionState::HurtState; ++i)
            engine.RunFrame(dt);
        EXPECT_EQ(minion->currentMinionState, MinionState::IdleState) << "recoil at " << dt;
        Attack(1);
        for (int i = 0; i < 2000 && minion->currentMinionState == MinionState::AttackState; ++i)
            engine.RunFrame(dt);
        EXPECT_EQ(minion->currentMinionState, MinionState::IdleState) << "attack at " << dt;
        EXPECT_EQ(MClip(), "MIdle") << dt;
        engine::Object::Destroy(root);
        Frames(1);
    }
}

}  // namespace minion_test
