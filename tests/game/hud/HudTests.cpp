#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/HealthBar/PlayerData/PlayerFillBar.h"
#include "game/Scripts/UI/MedicineMask.h"
#include "game/Scripts/UI/Panel/PlayerPanel.h"
#include "game/Scripts/UI/WeaponIcon.h"
#include "support/GameTestEngine.h"

using namespace game;

namespace {

// The real HUD template, shown through the panel manager.
class Hud : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests use panel,
    // health and mask without checking them for null.
    void SetUp() override {
        engine::Resources::Install(engine, SHAQI_TEST_ASSETS);
        engine.CreateNode("Hooks")->AddComponent<MonoController>();
        UIManager::Instance().ShowPanel<BasePanel>("PlayerPanel");
        Frames(4, 1.0f / 60.0f);
        panel = UIManager::Instance().GetPanel<PlayerPanel>("PlayerPanel");
        ASSERT_NE(panel, nullptr);
        health = panel->GetNode().FindInChildren<PlayerHealthFillBar>()->healthBar.Get();
        mask = panel->GetNode().FindInChildren<MedicineMask>();
        ASSERT_TRUE(health && mask);
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.RunFrame(dt);
    }
    // An icon counts as shown when its image is enabled; whether its node is active is not looked
    // at.
    std::vector<engine::UIImage*> ShownIcons() {
        std::vector<engine::UIImage*> shown;
        for (auto* icon : panel->GetNode().FindAllInChildren<WeaponIcon>())
            if (icon->weaponIcon->Enabled()) shown.push_back(icon->weaponIcon.Get());
        return shown;
    }
    GameTestEngine engine;
    // These point to objects that live in the engine above and are valid only as long as the panel
    // is.
    PlayerPanel* panel = nullptr;
    engine::UIImage* health = nullptr;
    MedicineMask* mask = nullptr;
};

}  // namespace

// The event takes the first step, so fills[0] holds the second, fills[1] the third and fills[2]
// the fourth. The check in the loop also catches a bar that drops below 0.4 on its way or
// afterwards.
TEST_F(Hud, ABarSettlesOnItsTargetWithinItsDuration) {
    ASSERT_FLOAT_EQ(health->fillAmount, 1);
    EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate, 0.4f);
    std::vector<float> fills;
    for (int i = 0; i < 5; ++i) {
        Frames(1, 1.0f / 60.0f);
        fills.push_back(health->fillAmount);
        EXPECT_GE(health->fillAmount, 0.4f);
    }
    // The first step comes with the event itself; the fourth lands on the target.
    EXPECT_GT(fills[1], 0.4f);
    EXPECT_FLOAT_EQ(fills[2], 0.4f);
}

TEST_F(Hud, OverlappingChangesEndOnTheLaterTarget) {
    EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate, 0.7f);
    Frames(6, 1.0f / 60.0f);
    EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate, 0.2f);
    Frames(30, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(health->fillAmount, 0.2f);
}

TEST_F(Hud, ABarToldEveryFrameMovesAsOneRoutinePerChangeWould) {
    // The reference: a fill driven by a routine of its own for every change, side by side with the bar.
    auto* helper = engine.CreateNode("Reference")->AddComponent<engine::Component>();
    engine::Ref<engine::UIImage> reference = helper->GetNode().AddComponent<engine::UIImage>();
    reference->fillAmount = health->fillAmount;
    // Read from the bar itself, so that both fills keep the same speed if the template's duration
    // changes.
    const float duration = panel->GetNode().FindInChildren<PlayerHealthFillBar>()->changeHealthDuration;
    for (int f = 0; f < 90; ++f) {
        // Frames 3, 10, 17 and so on send nothing, which also tests the bar with only older
        // changes still running. The targets swing between 0.05 and 0.95, so rising and falling
        // changes overlap.
        if (f % 7 != 3) {  // most frames, as a refilling gauge sends
            float target = 0.5f + 0.45f * std::sin(static_cast<float>(f) * 0.3f);
            EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate, target);
            helper->StartRoutine(MoveFill(reference, target, duration));
            // Compared exactly, with no tolerance, both right after sending and after the frame.
            // The bar must do the same arithmetic in the same order as the separate routines,
            // including the step taken at the start.
            ASSERT_EQ(health->fillAmount, reference->fillAmount) << "sent in frame " << f;
        }
        // Frames 40 to 45 run with time stopped while targets are still being sent.
        engine.SetTimeScale(f >= 40 && f < 46 ? 0 : 1);
        Frames(1, 1.0f / 60.0f);
        ASSERT_EQ(health->fillAmount, reference->fillAmount) << "frame " << f;
    }
    Frames(30, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(health->fillAmount, reference->fillAmount);
}

TEST_F(Hud, PausedGameHoldsBarsAndTheMedicineCoolDown) {
    int calls = 0;
    EventCenter::Instance().EventTrigger(Events::UseMedicine,
                                         engine::Callback<void()>::Lambda([&] { ++calls; }));
    EventCenter::Instance().EventTrigger(Events::PlayerHealthUpdate, 0.5f);
    Frames(1, 1.0f / 60.0f);
    engine.SetTimeScale(0);
    float fill = health->fillAmount, medicine = mask->mask->fillAmount;
    // Ten seconds of frames pass with time stopped, and neither fill may move nor the callback
    // run.
    Frames(600, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(health->fillAmount, fill);
    EXPECT_FLOAT_EQ(mask->mask->fillAmount, medicine);
    EXPECT_EQ(calls, 0);
    engine.SetTimeScale(1);
    // The duration in seconds times 60 gives the frames needed, and two more allow for rounding.
    // The callback must have run once by then, with the mask full again.
    Frames(static_cast<int>(mask->canNotMedicineDuration * 60) + 2, 1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(mask->mask->fillAmount, 1);
}

// Icons change within the event call, so no frames are run here. Stand matches none of the icons
// and hides them all.
TEST_F(Hud, WeaponIconsShowOnlyTheSetInHand) {
    EXPECT_TRUE(ShownIcons().empty());  // hidden until the first change
    EventCenter::Instance().EventTrigger(Events::WeaponIconUpdate, WeaponState::Weapon2);
    auto shown = ShownIcons();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetNode().Find<WeaponIcon>()->currentWeaponIcon, WeaponState::Weapon2);
    EventCenter::Instance().EventTrigger(Events::WeaponIconUpdate, WeaponState::Stand);
    EXPECT_TRUE(ShownIcons().empty());
    EventCenter::Instance().EventTrigger(Events::WeaponIconUpdate, WeaponState::Weapon1);
    auto* icon = ShownIcons().at(0)->GetNode().Find<WeaponIcon>();
    icon->GetNode().SetActive(false);
    icon->GetNode().SetActive(true);
    EXPECT_TRUE(ShownIcons().empty());  // a re-enabled icon waits for the next change
}

// The medicine cool-down reads as a gauge: a bar that fills along its length like the health bar,
// in the block that holds health and ShaQi, not a round button of its own (which a touch player,
// seeing it under the real medicine button, would tap in vain).
TEST_F(Hud, TheMedicineCoolDownIsABarOfTheStatusBlock) {
    engine::UIImage* medicine = mask->mask.Get();
    ASSERT_NE(medicine, nullptr);
    EXPECT_EQ(medicine->fillMethod, health->fillMethod);
    EXPECT_NE(medicine->shape, engine::UIImageShape::Ellipse);
    engine::Node* block = health->GetNode().Parent();
    while (block && block != &panel->GetNode() && !medicine->GetNode().IsDescendantOf(block))
        block = block->Parent();
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block, &panel->GetNode()) << "health and medicine share no block of the HUD";
}
