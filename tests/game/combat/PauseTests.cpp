// Pausing always wins over the hit-stop and the slow motions, and resuming gives back whatever of
// them still runs.
#include "CombatFixture.h"

#include "game/Scripts/UI/Panel/SettingPanel.h"

namespace combat_test {

class Pause : public TargetInReach {
protected:
    bool PanelOpen() const { return UIManager::Instance().panelDict.count("SettingPanel") != 0; }
    float Scale() const { return engine.time.timeScale; }
    void OpenPause() {
        GameManager::Instance().PauseGame();
        Until([&] { return PanelOpen(); }, 1);
        ASSERT_TRUE(PanelOpen());
        EXPECT_FLOAT_EQ(Scale(), 0);
    }
    void Resume() {
        UIManager::Instance().GetPanel<SettingPanel>("SettingPanel")->OnClick("ResumeBtn");
        EXPECT_FALSE(PanelOpen());
    }
    // Frames for `seconds` of real time, the scale 0 all along while the panel is open.
    void PausedFor(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 120); ++i) {
            Frames(1);
            ASSERT_TRUE(PanelOpen());
            ASSERT_FLOAT_EQ(Scale(), 0);
        }
    }
    // The curve of a ShaQi break's slow motion, as a source of the mixer.
    engine::Routine BreakSlowMotion() {
        TimeScaleMixer::Source slow = TimeScaleMixer::Instance().Add("break", 0.25f);
        float elapsed = 0;
        while (elapsed < 0.2f) {
            elapsed += engine::Time::DeltaTime();
            float t = elapsed / 0.2f;
            slow.Set(t * t < 0.75f ? t * t + 0.25f : 1);
            co_await engine::NextFrame{};
        }
    }
};

TEST_F(Pause, TheScaleIsZeroExactlyWhileThePanelIsOpen) {
    for (int round = 0; round < 2; ++round) {  // the second time the panel comes from the cache
        GameManager::Instance().PauseGame();
        for (int i = 0; i < 40; ++i) {
            Frames(1);
            ASSERT_EQ(Scale() == 0, PanelOpen()) << i;
        }
        ASSERT_TRUE(PanelOpen());
        GameManager::Instance().PauseGame();  // again: still paused, the same panel
        EXPECT_FLOAT_EQ(Scale(), 0);
        Resume();
        EXPECT_FLOAT_EQ(Scale(), 1);
        Frames(3);
    }
}

TEST_F(Pause, PausingDuringAHitStopHoldsAfterTheHitStopEnds) {
    camera->StartShake(0.5f, engine::Vec2{1, 0}, 0, true);
    EXPECT_FLOAT_EQ(Scale(), 0);
    Frames(2);
    OpenPause();
    PausedFor(0.3f);  // the hit-stop ended long ago; the fight stays stopped
    Resume();
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(Pause, ResumingDuringAHitStopLetsItFinish) {
    OpenPause();
    camera->StartShake(0.5f, engine::Vec2{1, 0}, 0, true);
    Resume();
    EXPECT_FLOAT_EQ(Scale(), 0);  // the hit-stop still runs
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(Scale(), 1);  // and then the game goes on
}

TEST_F(Pause, PausingDuringABreaksSlowMotion) {
    camera->StartRoutine(BreakSlowMotion());
    Frames(3);
    float slowed = Scale();
    EXPECT_GT(slowed, 0.25f);
    EXPECT_LT(slowed, 1);
    OpenPause();
    PausedFor(0.5f);
    Resume();
    EXPECT_NEAR(Scale(), slowed, 0.02f);  // the slow motion goes on where it stood
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(Pause, PausingDuringTheCountersSlide) {
    player->Perfect();
    Frames(10);
    OpenPause();
    float x = node->WorldPosition().x;
    PausedFor(0.5f);
    EXPECT_FLOAT_EQ(node->WorldPosition().x, x);  // the slide stands still with the game
    Resume();
    EXPECT_GT(Scale(), 0.4f);
    EXPECT_LT(Scale(), 1);
    Until([&] { return !GameManager::Instance().isShadowing; });
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_NEAR(node->WorldPosition().x, 25, 0.5f);
}

TEST_F(Pause, ARoutineDestroyedWithItsObjectGivesItsShareBack) {
    player->Perfect();
    Frames(5);
    EXPECT_LT(Scale(), 1);
    engine::Object::Destroy(node);
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_TRUE(TimeScaleMixer::Instance().Running().empty());
}

}  // namespace combat_test
