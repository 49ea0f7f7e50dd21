// The tutorial: mission chains and lesson changes, the minion's rules per lesson, the lesson panel's
// cards, ticks, fades and dropped hides, the tip and lesson areas, and the end of the tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/Shape.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UIGroup.h"
#include "game/Game.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Teach/TipArea.h"
#include "game/Scripts/UI/Panel/TeachContentPanel.h"
#include "game/Scripts/UI/TeachContent/TeachContent.h"
#include "support/GameTestEngine.h"

namespace fs = std::filesystem;
using namespace game;
using S = TeachStage;

namespace {

// One frame of 1/120 s. Seconds() multiplies by the same 120, so the two must change together.
constexpr float kDt = 1.0f / 120.0f;

// The real interface root, lesson panel and lesson templates, and a tutorial scene holding only the
// frame hooks and the stage manager.
class Teach : public testing::Test {
protected:
    void SetUp() override {
        SettingManager::haveBeenTaught = false;
        // The process id in the folder name keeps test processes running side by side out of each
        // other's assets, and the removal below clears what an aborted run may have left.
        root = fs::path(testing::TempDir()) / ("shaqi_teach_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "UI/Panel");
        fs::create_directories(root / "Scenes");
        fs::path assets = SHAQI_TEST_ASSETS;
        for (const char* f : {"UI/Canvas.json", "UI/EventSystem.json", "UI/Panel/FadePanel.json",
                              "UI/Panel/TeachContentPanel.json"})
            fs::copy_file(assets / f, root / f);
        fs::copy(assets / "UI/TeachContent", root / "UI/TeachContent", fs::copy_options::recursive);
        // These panels only have to load, so a bare BasePanel under each name stands in for the
        // real layout.
        for (const char* name : {"MainMenuPanel", "OperatePanel", "PlayerPanel"})
            Write("UI/Panel/" + std::string(name) + ".json",
                  R"({"name": "P", "components": [{"type": "UIRect"}, {"type": "BasePanel"}]})");
        Write("Scenes/MainMenuScene.json",
              R"({"nodes": [{"name": "Hooks", "components": [{"type": "MonoController"}]}]})");
        Write("Scenes/TeachModeScene.json", R"({"nodes": [
            {"name": "Hooks", "components": [{"type": "MonoController"}]},
            {"name": "TeachStageManager", "components": [{"type": "TeachStageManager"}]}]})");
        game::GameOptions go;
        go.assetsDir = root.string();
        go.headless = true;
        ASSERT_TRUE(game::Install(engine, go));
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
        engine.Scenes().Load("TeachModeScene");
        Frames(4);
        // Manager() and Panel() are used without null checks in the helpers below, so a scene that
        // came up without them must stop the test here.
        ASSERT_NE(Manager(), nullptr);
        ASSERT_NE(Manager()->teachContentPanel.Get(), nullptr);
    }
    void TearDown() override {
        SettingManager::haveBeenTaught = false;
        fs::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // The added half keeps a product that lands just under a whole number from losing a frame when
    // it is cut to an int: 0.6 s is 72 frames, 0.25 s is 30.
    void Seconds(float s) { Frames(static_cast<int>(s * 120 + 0.5f)); }
    // Asks for the instance on each call instead of keeping a pointer, because the manager goes
    // away when the scene changes or its node is destroyed.
    TeachStageManager* Manager() { return TeachStageManager::Instance(); }
    TeachContentPanel* Panel() { return Manager()->teachContentPanel.Get(); }

    // Starts lesson `stage` with nothing done.
    void Begin(TeachStage stage) {
        // Writing the fields skips the lesson change, so the minion's rules are set by hand.
        // Emptying finishedMissions matters too: a mission remembered from an earlier case would
        // not count again.
        TeachStageManager& m = *Manager();
        m.teachStageIndex = static_cast<int>(stage);
        m.currentTeachStage = stage;
        m.ChangeEnemyStateOptions(stage);
        m.missionFinished = 0;
        m.teachMissionProgress.clear();
        m.finishedMissions.clear();
    }
    // The player's signs; 'r' stands for a direct reset.
    void Feed(const std::string& signs) {
        // "0" and out-of-range signs take the same path as the attacks and cannot break a chain
        // that holds a "6". Only the direct reset can, which is why "1601111" stays at "16" while
        // "16r1111" ends the lesson.
        for (char c : signs) {
            if (c == 'r')
                Manager()->ResetProcessingMission();
            else
                Manager()->UpdateTeachStageMission(c);
        }
    }
    std::string CardName() {
        return Panel()->currentTeachStage ? Panel()->currentTeachStage->Name() : std::string("none");
    }
    // One flag per mission, in the order of the card's list. Without a card the result is empty,
    // so it fails against an expected list of marks instead of passing as "nothing ticked".
    std::vector<bool> Ticks() {
        std::vector<bool> out;
        if (Panel()->currentTeachContent)
            for (auto& mark : Panel()->currentTeachContent->finishedList)
                out.push_back(mark && mark->ActiveSelf());
        return out;
    }
    size_t Elements() { return Panel()->father ? Panel()->father->ChildCount() : 0; }

    fs::path root;
    GameTestEngine engine;
};

}  // namespace

TEST_F(Teach, MissionChainsCompleteLessonsOnlyAsTheTableSays) {
    // missionFinished and progress are the values left after the last sign. A case that ends its
    // lesson therefore expects a count of 0, since the change starts the count afresh.
    struct Case {
        S lesson;
        const char* signs;
        S after;
        int missionFinished;
        const char* progress;
    };
    // A finished mission stays in the chain, which is how "5" can grow into "56". The chain is
    // compared as a whole: in Dodge, "88" ends in "8" but counts only once, while in "808" the "0"
    // clears the chain and the second "8" counts, ending the lesson.
    for (const Case& c : {
             Case{S::BasicAttack, "1111", S::AdvanceAttack, 0, ""},
             Case{S::BasicAttack, "11011", S::BasicAttack, 0, "11"},    // an idle between breaks it
             Case{S::BasicAttack, "11x1", S::BasicAttack, 0, "1"},      // a sign out of range clears
             Case{S::BasicAttack, "11111", S::AdvanceAttack, 0, "1"},   // ends mid-chain; the rest goes on
             Case{S::BasicAttack, "1601111", S::BasicAttack, 0, "16"},  // "6" locks, "0" included
             Case{S::BasicAttack, "16r1111", S::AdvanceAttack, 0, ""},  // until a direct reset
             Case{S::AdvanceAttack, "1220122", S::AdvanceAttack, 1, "122"},  // the same mission counts once
             Case{S::AdvanceAttack, "1220222", S::SwitchWeaponAndAttack, 0, ""},
             Case{S::SwitchWeaponAndAttack, "34403333", S::DefenseAndMove, 0, ""},
             Case{S::DefenseAndMove, "r5", S::DefenseAndMove, 1, "5"},
             Case{S::DefenseAndMove, "r56", S::DefenseFullCombo, 0, ""},  // "56" on top of "5"
             Case{S::DefenseFullCombo, "r5a777", S::AttackToBreakEnemyShaqi, 0, ""},
             Case{S::DefenseFullCombo, "r57a77", S::DefenseFullCombo, 0, "57a77"},
             Case{S::AttackToBreakEnemyShaqi, "12rc", S::Dodge, 0, ""},
             Case{S::Dodge, "808", S::Medicine, 0, ""},  // "8" is never remembered
             Case{S::Dodge, "88", S::Dodge, 1, "88"},    // twice in one dodge: once
             Case{S::Medicine, "9", S::PerfectParryNormal, 0, ""},
             Case{S::PerfectParryNormal, "r57a", S::PerfectParryNormal, 0,
                  "57a"},  // a parry before spoils it
             Case{S::PerfectParryWhiteLight, "r5ab", S::PerfectDodgeRedLight, 0, ""},
             Case{S::PerfectDodgeRedLight, "0b", S::Fight, 0, ""},
             Case{S::Fight, "z9b", S::Fight, 0, "9b"},  // the last lesson ends by a kill
         }) {
        SCOPED_TRACE(std::string(TeachStageManager::StageName(c.lesson)) + " " + c.signs);
        Begin(c.lesson);
        Feed(c.signs);
        EXPECT_EQ(Manager()->currentTeachStage, c.after);
        // The index and the stage are stored apart, so both are checked for having moved together.
        EXPECT_EQ(Manager()->teachStageIndex, static_cast<int>(c.after));
        EXPECT_EQ(Manager()->missionFinished, c.missionFinished);
        EXPECT_EQ(Manager()->teachMissionProgress, c.progress);
    }
}

TEST_F(Teach, AMissionOfAnEarlierLessonNeverCountsAgainButTheDodgeRepeats) {
    Begin(S::AdvanceAttack);
    Feed("0122");
    EXPECT_EQ(Manager()->finishedMissions, std::vector<std::string>{"122"});
    // Begin would empty finishedMissions and defeat the check, so only the stage is written. If
    // "122" counted again it would be the second finished mission, which ends this lesson and
    // returns the count to 0 instead of leaving 1.
    Manager()->currentTeachStage = S::AdvanceAttack;  // as if the lesson were met again
    Feed("0122");
    EXPECT_EQ(Manager()->missionFinished, 1);
    Begin(S::Dodge);
    Feed("8");
    EXPECT_EQ(Manager()->missionFinished, 1);
    // The dodge has counted but is not stored, which lets a later one count again.
    EXPECT_TRUE(Manager()->finishedMissions.empty());
}

TEST_F(Teach, EachLessonTellsTheMinionWhatItMayDo) {
    // options, combo and frozen are compared with overrideEnemyTeachStage, designatedComboIndex
    // and dontConsumeShaQi.
    struct Rule {
        S lesson;
        std::vector<int> options;
        int combo;
        bool frozen;
    };
    constexpr int Move = 1, Attack = 2, Parry = 3;
    // The rows must keep the lesson order: each is reached by NextTeachStage from the row before,
    // starting here. That is why the table opens with AdvanceAttack and has no row for
    // BasicAttack.
    Begin(S::BasicAttack);
    for (const Rule& r : {
             Rule{S::AdvanceAttack, {Move}, 0, true},
             Rule{S::SwitchWeaponAndAttack, {Move}, 0, true},
             Rule{S::DefenseAndMove, {Move}, 0, true},
             Rule{S::DefenseFullCombo, {Attack}, 0, true},
             Rule{S::AttackToBreakEnemyShaqi, {Parry}, 0, false},
             Rule{S::Dodge, {Attack}, 0, false},
             Rule{S::Medicine, {Move}, 0, true},
             Rule{S::PerfectParryNormal, {Attack}, 0, false},
             Rule{S::PerfectParryWhiteLight, {Attack}, 1, false},
             Rule{S::PerfectDodgeRedLight, {Attack}, 2, false},
             // The last lesson leaves the list and the combo as they were: the minion ignores both.
             Rule{S::Fight, {Attack}, 2, false},
         }) {
        SCOPED_TRACE(TeachStageManager::StageName(r.lesson));
        Manager()->missionFinished = 99;  // the next sign that completes a mission ends the lesson
        Manager()->NextTeachStage();
        EXPECT_EQ(Manager()->currentTeachStage, r.lesson);
        EXPECT_EQ(Manager()->missionFinished, 0);
        EXPECT_EQ(Manager()->overrideEnemyTeachStage, r.options);
        EXPECT_EQ(Manager()->designatedComboIndex, r.combo);
        EXPECT_EQ(Manager()->dontConsumeShaQi, r.frozen);
    }
    Manager()->NextTeachStage();  // past the last lesson nothing moves
    EXPECT_EQ(Manager()->currentTeachStage, S::Fight);
}

TEST_F(Teach, EveryCardHasOneTickPerMissionAndSitsByItsTag) {
    // Walks the enum's own name table, so a lesson added to it is checked as well, and its card
    // must carry exactly the enum's name.
    for (auto& [name, stage] : engine::EnumNames<TeachStage>::Table()) {
        SCOPED_TRACE(name);
        Begin(stage);
        Panel()->ShowTeachStageContent();
        engine::Node* card = Panel()->currentTeachStage.Get();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->Name(), name);
        ASSERT_NE(Panel()->currentTeachContent.Get(), nullptr);
        // The expected length comes from the lesson table, so a card whose marks do not match its
        // missions in number fails here, as does one that opens with a mark already on.
        EXPECT_EQ(Ticks(),
                  std::vector<bool>(TeachStageManager::LessonTable().at(stage).teachMissions.size(), false));
        float y = card->LocalPosition().y;
        // Only the height depends on the tag: 262 for a card tagged PreAttack, 313 for the others,
        // with x at 303 for both.
        EXPECT_EQ(y, card->CompareTag("PreAttack") ? 262.0f : 313.0f);
        EXPECT_EQ(card->LocalPosition().x, 303.0f);
        // Removes the card by hand, without its fade, and clears the panel's reference so that the
        // next lesson starts with no card up.
        engine::Object::Destroy(card);
        Panel()->currentTeachStage = nullptr;
        Frames(1);
    }
}

TEST_F(Teach, TicksFollowTheMissionOrderAndTheNextCardWaitsForTheFadeOut) {
    Begin(S::AdvanceAttack);
    EventCenter::Instance().EventTrigger(Events::ShowTeachIcon);
    ASSERT_EQ(CardName(), "AdvanceAttack");
    Seconds(0.6f);
    Feed("0122");
    // Marks go by place in the mission list, not by the order of doing: "122" is the second
    // mission, so the first mark stays off until "222" is done.
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false, false}));
    Feed("0222");  // the second mission ends the lesson: its tick shows on the fading card
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(Panel()->isCleaning);
    // The fade-out lasts half a second, so after 0.4 s about 0.2 of the alpha is left, in the
    // middle of the range checked below, and the old card is still the current one.
    Seconds(0.4f);
    EXPECT_EQ(CardName(), "AdvanceAttack");
    float alpha = Panel()->currentTeachContent->canvasGroup->alpha;
    EXPECT_GT(alpha, 0.1f);
    EXPECT_LT(alpha, 0.3f);
    // 0.55 s in all, just past the fade: the new card is up with four empty marks, and the panel
    // accepts hides again.
    Seconds(0.15f);
    EXPECT_EQ(CardName(), "SwitchWeaponAndAttack");
    EXPECT_FALSE(Panel()->isCleaning);
    EXPECT_EQ(Ticks(), std::vector<bool>(4, false));
    // The faded card gets one more frame to leave its parent before the children are counted.
    Frames(1);
    EXPECT_EQ(Elements(), 2u) << "icon and the new card";
    // Entering a lesson area again changes nothing while the icon is up.
    EventCenter::Instance().EventTrigger(Events::ShowTeachIcon);
    EXPECT_EQ(Elements(), 2u);
}

// Every mission's tick shows when the mission completes: at once with its lesson's card up, and
// when it completes during the swap to its lesson's card (the last card still fading out), as soon
// as the card comes up; never on the card fading out. (Raising the guard right after the lesson
// change lost the first tick of the guard lesson.)
TEST_F(Teach, EveryMissionsTickShowsWhenItCompletes) {
    // The card's ticks once the lesson's missions that `signs` forms have completed.
    auto formed = [](const MissionInfo& info, const std::string& signs) {
        std::vector<bool> want(info.teachMissions.size(), false);
        for (size_t j = 0; j < want.size(); ++j) want[j] = signs.rfind(info.teachMissions[j], 0) == 0;
        return want;
    };
    // The lesson begun as the game begins it: the previous lesson's card up, then the change.
    auto change = [&](TeachStage stage) {
        Seconds(0.6f);  // whatever fades ends
        if (Panel()->currentTeachStage) engine::Object::Destroy(Panel()->currentTeachStage.Get());
        Panel()->currentTeachStage = nullptr;
        Panel()->currentTeachContent = nullptr;
        Frames(1);
        Begin(stage == S::BasicAttack ? stage : TeachStage(int(stage) - 1));
        Panel()->ShowTeachStageContent();
        Seconds(0.6f);  // faded in
        if (stage != S::BasicAttack) Manager()->NextTeachStage();
        ASSERT_EQ(Manager()->currentTeachStage, stage);
    };
    for (auto& [stage, info] : TeachStageManager::LessonTable()) {
        if (stage == S::Fight) continue;  // its mission is never formed
        for (size_t i = 0; i < info.teachMissions.size(); ++i) {
            const std::string& mission = info.teachMissions[i];
            SCOPED_TRACE(std::string(TeachStageManager::StageName(stage)) + " \"" + mission + "\"");
            const std::vector<bool> want = formed(info, mission);
            change(stage);
            Seconds(0.6f);
            ASSERT_EQ(CardName(), TeachStageManager::StageName(stage));
            Feed("r" + mission);
            EXPECT_EQ(Ticks(), want) << "with the card up";
            // During the swap: only where the lesson goes on, else its card never comes up.
            if (stage == S::BasicAttack || std::count(want.begin(), want.end(), true) >= info.missionCount)
                continue;
            change(stage);
            Seconds(0.2f);
            const std::vector<bool> fading = Ticks();
            Feed("r" + mission);
            EXPECT_EQ(Ticks(), fading) << "the card fading out took the tick";
            Seconds(0.5f);
            ASSERT_EQ(CardName(), TeachStageManager::StageName(stage));
            EXPECT_EQ(Ticks(), want) << "once the card is up";
        }
    }
}

TEST_F(Teach, HideRequestsAreDroppedWhileAnElementFadesOut) {
    auto& events = EventCenter::Instance();
    events.EventTrigger(Events::ShowJumpTip);
    events.EventTrigger(Events::ShowJumpTip);  // one tip at a time
    events.EventTrigger(Events::ShowTeachIcon);
    // The repeated request adds no second tip, and ShowTeachIcon brings two elements, the icon and
    // the lesson card: 1 + 2 = 3.
    EXPECT_EQ(Elements(), 3u);
    Seconds(0.6f);
    // Begin is not called: the freshly loaded scene is in BasicAttack, so the four lights end that
    // lesson and start the card's fade.
    Feed("01111");  // the lesson changes: the card fades out
    // Arrives while isCleaning is set, so it is lost rather than queued: a second later, with the
    // fade long over, the tip is still there.
    events.EventTrigger(Events::HideJumpTip);
    Seconds(1);
    EXPECT_NE(Panel()->currentJumpTip.Get(), nullptr) << "the tip stays up";
    EXPECT_EQ(CardName(), "AdvanceAttack");
    events.EventTrigger(Events::HideJumpTip);  // the next way out hides it
    events.EventTrigger(Events::HideRunTip);   // no run tip: nothing, and the jump tip goes on fading
    Seconds(0.6f);
    EXPECT_EQ(Panel()->currentJumpTip.Get(), nullptr);
    EXPECT_FALSE(Panel()->isCleaning);
    Frames(1);
    EXPECT_EQ(Elements(), 2u);
    events.EventTrigger(Events::HideJumpTip);  // nothing left to hide
    // A hide with nothing to hide must not leave isCleaning set, as the panel drops hide requests
    // while it is.
    EXPECT_FALSE(Panel()->isCleaning);
}

TEST_F(Teach, TheLastKillFadesCardAndIconTogetherAndReturnsToTheMenu) {
    Begin(S::Fight);
    EventCenter::Instance().EventTrigger(Events::ShowTeachIcon);
    Seconds(0.6f);
    int finished = 0;
    // Counting the calls, rather than noting that one came, also catches a kill that announces the
    // end twice.
    EventCenter::Instance().AddEventListener(Events::TeachFinished,
                                             engine::Callback<void()>::Lambda([&finished] { ++finished; }));
    Manager()->TeachEnemyDead();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(SettingManager::haveBeenTaught);
    // Halfway through the half-second fade, so both alphas are near 0.5. The tolerance of 0.05 is
    // three frames, and the exact equality of card and icon shows that they fade in step.
    Seconds(0.25f);
    engine::UIGroup* card = Panel()->currentTeachContent->canvasGroup.Get();
    engine::UIGroup* icon = Panel()->currentTeachIcon->Find<TeachContent>()->canvasGroup.Get();
    EXPECT_NEAR(card->alpha, 0.5f, 0.05f);
    EXPECT_EQ(card->alpha, icon->alpha);
    Seconds(0.3f);
    EXPECT_EQ(Elements(), 0u);
    EXPECT_EQ(Panel()->currentTeachIcon.Get(), nullptr);
    EXPECT_EQ(Panel()->currentTeachStage.Get(), nullptr);
    // 0.25 + 0.3 + 3.4 = 3.95 s since the kill, just short of the 4 s delay, so the tutorial scene
    // must still be active.
    Seconds(3.4f);
    EXPECT_EQ(engine.Scenes().ActiveName(), "TeachModeScene");
    Seconds(2.5f);  // 4 s after the kill the change to the menu begins, with its fade and wait
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    EXPECT_EQ(TeachStageManager::Instance(), nullptr);
}

TEST_F(Teach, AreasAnswerThePlayersBoxOnlyAndOnlyInTheTutorial) {
    std::map<std::string, int> heard;
    auto& events = EventCenter::Instance();
    for (auto ev : {Events::ShowJumpTip, Events::HideJumpTip, Events::ShowTeachIcon})
        events.AddEventListener(
            ev, engine::Callback<void()>::Lambda([&heard, name = std::string(ev.Name())] { ++heard[name]; }));
    // kind is passed for its type alone: the callers give a null pointer that is not read, and
    // decltype picks the area component to add.
    auto areaAt = [&](const char* name, float x, auto* kind) {
        engine::Node* n = engine.CreateNode(name);
        n->SetLocalPosition({x, 0, 0});
        auto* box = n->AddComponent<engine::BoxShape>();
        box->size = {10, 10};
        box->sensor = true;
        n->AddComponent<std::remove_pointer_t<decltype(kind)>>();
    };
    areaAt("Jump", 0, static_cast<JumpTipArea*>(nullptr));
    areaAt("Lesson", 100, static_cast<FormalTeachArea*>(nullptr));
    // Both walkers carry the Player tag and differ in their shape, so the tag alone cannot explain
    // why one is answered and the other is not.
    auto walker = [&](const char* name, bool box) {
        engine::Node* n = engine.CreateNode(name);
        n->SetTag("Player");
        n->SetLocalPosition({-50, 0, 0});
        // Without gravity the walker stays at the height of the areas while frames run.
        n->AddComponent<engine::Body>()->useGravity = false;
        if (box)
            n->AddComponent<engine::BoxShape>()->size = {2, 2};
        else
            n->AddComponent<engine::CircleShape>()->radius = 1;
        return n;
    };
    engine::Node* body = walker("Body", true);
    engine::Node* sensor = walker("Sensor", false);
    // Jumps straight to the spot, then runs two frames so that physics can report the areas
    // entered or left. -50 lies outside both areas.
    auto go = [&](engine::Node* n, float x) {
        n->SetWorldPosition({x, 0, 0});
        Frames(2);
    };
    // The numbers are totals since the start of the test, not the change since the last step. An
    // event not heard yet reads as 0, because indexing the map creates the entry.
    auto expect = [&](int show, int hide, int icon) {
        EXPECT_EQ(heard["显示跳跃提示的ui"], show);
        EXPECT_EQ(heard["关闭跳跃提示的ui"], hide);
        EXPECT_EQ(heard["显示教学图标"], icon);
    };
    // The circle goes in and out of the jump area, and neither the entry nor the exit is
    // announced.
    go(sensor, 0);
    go(sensor, -50);
    expect(0, 0, 0);
    go(body, 0);
    expect(1, 0, 0);
    go(body, -50);
    expect(1, 1, 0);
    go(body, 0);  // spent: shows nothing more, but every way out hides
    go(body, -50);
    expect(1, 2, 0);
    // Unlike the jump tip, the lesson area is not spent by its first use: two entries give two
    // requests for the icon.
    go(body, 100);
    go(body, -50);
    go(body, 100);
    expect(1, 2, 2);
    go(body, -50);
    events.EventTrigger(Events::TeachFinished);
    // After TeachFinished the same entry no longer asks for the icon, so the total stays at 2.
    go(body, 100);
    expect(1, 2, 2);
    go(body, -50);
    // Without a stage manager the areas are inert.
    engine::Object::Destroy(&Manager()->GetNode());
    Frames(1);
    ASSERT_EQ(TeachStageManager::Instance(), nullptr);
    // Leaving the jump area has sent a hide each time so far. With the manager gone that stops as
    // well, and the hide total stays at 2.
    go(body, 0);
    go(body, -50);
    expect(1, 2, 2);
}
