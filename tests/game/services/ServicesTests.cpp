/*
 * Checks the services behind the game: the controller that runs shared hooks and routines, the
 * game manager it creates, timed routines, scene and resource loading, settings and node searches.
 * MonoManager, SceneMgr and ResManager pass their work to the MonoController, so the tests create
 * one or load the menu scene that holds one before using them. Time moves by RunFrame in steps of
 * 1/120 s, which makes the expected frame counts exact. The later tests install the game's data
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/MonoController.h"
#include "game/Scripts/Manager/MonoManager.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Utility/CombatTypes.h"
#include "game/Scripts/Utility/ComponentFinder.h"
#include "game/Scripts/Utility/RoutineUtils.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::Callback;
using engine::Log;
using engine::LogLevel;

namespace {

constexpr float kDt = 1.0f / 120.0f;

// A plain object to bind hooks to; the number of hits shows how often a hook ran.
struct Counter {
    int n = 0;
    void Hit() { ++n; }
};

// Has no behaviour of its own; it gives a node something to run routines on and a type to search
// for.
class Holder : public engine::Component {};

class ServicesTest : public testing::Test {
protected:
    void SetUp() override { Log::ClearCaptured(); }
    MonoController* MakeController(const std::string& name = "MonoController") {
        return engine.CreateNode(name)->AddComponent<MonoController>();
    }
    GameTestEngine engine;
};

TEST_F(ServicesTest, TheFirstControllerPersistsAndMakesTheGameManager) {
    // Starts from another value so that the 120 below must have been set while the controller was
    // created.
    engine.time.targetFrameRate = 60;
    MonoController* first = MakeController();
    EXPECT_EQ(MonoController::Instance(), first);
    EXPECT_EQ(first->GetNode().GetScene(), engine.Scenes().Persistent());
    EXPECT_TRUE(GameManager::Exists());
    EXPECT_EQ(engine.time.targetFrameRate, 120);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "isMobile:False"));
    ASSERT_EQ(first->UpdateEvents.size(), 1u);  // the game manager's frame step

    // A second controller destroys its own node at creation; the first keeps its frames.
    engine::Ref<engine::Node> second = engine.CreateNode("Another");
    second->AddComponent<MonoController>();
    // The Ref turns null when its node is destroyed, so it can be tested where a raw pointer would
    // dangle. No frame is needed for that to happen.
    EXPECT_TRUE(second == nullptr);
    EXPECT_EQ(MonoController::Instance(), first);
    Counter c;
    MonoManager::Instance().AddUpdateEventListener(Callback<void()>::Bind(&c, &Counter::Hit));
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    // The hook was added after the second controller came and went, so two hits in two frames show
    // that it reached the first.
    EXPECT_EQ(c.n, 2);
}

TEST_F(ServicesTest, HooksRunInOrderAndRemovalTakesTheLastEqualOne) {
    MonoController* mc = MakeController();
    Counter a, b;
    auto hitA = Callback<void()>::Bind(&a, &Counter::Hit);
    auto hitB = Callback<void()>::Bind(&b, &Counter::Hit);
    mc->AddStartEventListener(hitA);
    mc->AddUpdateEventListener(hitA);
    mc->AddUpdateEventListener(hitB);
    mc->AddUpdateEventListener(hitA);  // no duplicate check
    mc->RemoveUpdateEventListener(hitA);
    ASSERT_EQ(mc->UpdateEvents.size(), 3u);    // after the game manager's step
    // The list was manager, A, B, A. Dropping the last A leaves B at index 2; dropping the first
    // would have left A there.
    EXPECT_TRUE(mc->UpdateEvents[2] == hitB);  // the later of the two equal entries went
    engine.RunFrame(kDt);
    EXPECT_EQ(a.n, 2);  // once from the start list, once per frame
    EXPECT_EQ(b.n, 1);
    engine.RunFrame(kDt);
    EXPECT_EQ(a.n, 3);  // start hooks run only before the first frame
}

TEST_F(ServicesTest, WithoutAControllerEveryForwardIsDropped) {
    Counter c;
    MonoManager::Instance().AddUpdateEventListener(Callback<void()>::Bind(&c, &Counter::Hit));
    bool ran = false;
    // The flag goes in as a parameter because parameters are copied into the coroutine, while
    // captures stay in the lambda object, which is gone after this statement. Calling the lambda
    // creates the routine before StartRoutine gets it, so ran staying false also shows that the
    // body does not begin by itself.
    auto handle = MonoManager::Instance().StartRoutine([](bool* r) -> engine::Routine {
        *r = true;
        co_return;
    }(&ran));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(ran);
    // The hook registered before the controller existed never runs, even once one exists.
    MakeController();
    // Dropped means lost, not queued, so code has to register its hooks after the controller
    // exists.
    engine.RunFrame(kDt);
    EXPECT_EQ(c.n, 0);
}

TEST_F(ServicesTest, WaitAndSetBoolWithZeroSecondsEndsOnTheNextFrame) {
    auto* holder = engine.CreateNode("fighter")->AddComponent<Holder>();
    std::vector<bool> values;
    int callbacks = 0;
    // The first value is set inside StartRoutine, before any frame. Even a wait of zero gives way
    // once, so the second value and the callback come with the next frame.
    holder->StartRoutine(RoutineUtils::WaitAndSetBool([&](bool v) { values.push_back(v); }, 0, true, false,
                                                      [&] { ++callbacks; }));
    EXPECT_EQ(values, std::vector<bool>{true});
    EXPECT_EQ(callbacks, 0);
    engine.RunFrame(kDt);
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ServicesTest, WaitToPlayAudioCallsBackAfterItsScaledWait) {
    auto* holder = engine.CreateNode("fighter")->AddComponent<Holder>();
    int callbacks = 0;
    // 80 samples at 8000 per second last 0.01 s, far less than the wait, so the length of the clip
    // cannot be what times the callback.
    auto clip = std::make_shared<engine::AudioClip>("Swing", 8000, 1, std::vector<int16_t>(80));
    holder->StartRoutine(RoutineUtils::WaitToPlayAudio(clip, 0.1f, [&] { ++callbacks; }));
    holder->StartRoutine(RoutineUtils::WaitToPlayAudio(clip, 0.1f));  // without a callback: only the wait
    engine::Time::SetTimeScale(0);
    // 30 frames are 0.25 s of frame time, more than twice the wait, yet none of it counts at time
    // scale 0.
    for (int i = 0; i < 30; ++i) engine.RunFrame(kDt);
    EXPECT_EQ(callbacks, 0);  // paused: game time stands still
    engine::Time::SetTimeScale(1);
    // 11 frames make about 0.092 s, just short of 0.1. The twelfth reaches it, and the thirteenth
    // leaves room for rounding in the sum.
    for (int i = 0; i < 11; ++i) engine.RunFrame(kDt);
    EXPECT_EQ(callbacks, 0);
    engine.RunFrame(kDt);
    engine.RunFrame(kDt);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(engine.FindAll<engine::AudioSource>().size(), 0u);  // the clip is not played
}

TEST_F(ServicesTest, BodiesCollideWhileAnyoneAttacksAndNeverInTheShadowStep) {
    GameManager& gm = GameManager::Instance();
    constexpr auto kPlayer = CharacterIndex::A, kMinion1 = CharacterIndex::B, kMinion2 = CharacterIndex::C;
    // One change of the attacker list and whether player and enemy bodies should pass through each
    // other after it. The steps build on each other, so their order matters. B is added twice but
    // removed once; if it were held twice, it would still be listed after C leaves and collisions
    // would stay on. Removing the player, who is not listed at that point, changes nothing.
    struct Step {
        bool add;
        CharacterIndex who;
        bool ignoredAfter;
    } steps[] = {
        {true, kMinion1, false}, {true, kMinion2, false},
        {true, kMinion1, false}, {false, kMinion1, false},  // the second still attacks
        {false, kMinion2, true}, {false, kPlayer, true},
        {true, kPlayer, false},  {false, kPlayer, true},
    };
    for (auto& s : steps) {
        if (s.add)
            gm.AddAttackingState(s.who);
        else
            gm.RemoveAttackingState(s.who);
        // Adds the character's number to a failure, as the loop reports the same line for each
        // step.
        EXPECT_EQ(gm.PlayerEnemyCollisionIgnored(), s.ignoredAfter) << static_cast<int>(s.who);
    }
    EXPECT_TRUE(gm.attackingCharacters.empty());

    // In the shadow step a change of the list still lets them pass.
    gm.isShadowing = true;
    // An attacker would normally switch collisions back on, as in the steps above, but isShadowing
    // takes precedence.
    gm.AddAttackingState(kPlayer);
    EXPECT_TRUE(gm.PlayerEnemyCollisionIgnored());
}

TEST_F(ServicesTest, SettingsStartAtTheirDefaults) {
    EXPECT_TRUE(SettingManager::openStickEffect && SettingManager::openBlurEffect &&
                SettingManager::openTrailEffect);
    EXPECT_FLOAT_EQ(SettingManager::fxValue, 1);
    EXPECT_FLOAT_EQ(SettingManager::bgmValue, 0.5f);
    EXPECT_FALSE(SettingManager::haveBeenTaught);
}

TEST_F(ServicesTest, TouchControlsFollowTheRunsDevice) {
    // Set before this test first asks for the manager, so that isMobile is worked out from it.
    GameManager::touchControls = true;
    EXPECT_TRUE(GameManager::Instance().isMobile);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "isMobile:True"));
    // The flag is static and would otherwise carry over into the tests that run later in this
    // process.
    GameManager::touchControls = false;
}

TEST_F(ServicesTest, FindInParentStartsAtTheNodeAndTagSearchSkipsIt) {
    engine::Node* root = engine.CreateNode("root");
    root->SetTag("Enemy");
    engine::Node* mid = root->CreateChild("mid");
    engine::Node* leaf = mid->CreateChild("leaf");
    leaf->SetTag("Enemy");
    auto* onRoot = root->AddComponent<Holder>();
    // Neither leaf nor mid has a Holder yet, so the search climbs two levels to the root.
    EXPECT_EQ(ComponentFinder::FindInParent<Holder>(leaf), onRoot);
    auto* onLeaf = leaf->AddComponent<Holder>();
    // Once the leaf has its own, that one wins, because the node itself is looked at first.
    EXPECT_EQ(ComponentFinder::FindInParent<Holder>(leaf), onLeaf);
    EXPECT_EQ(ComponentFinder::FindInParent<Holder>(nullptr), nullptr);
    EXPECT_EQ(ComponentFinder::FindInParent<MonoController>(leaf), nullptr);
    // The leaf carries the tag too, but this search begins at its parent. For the same reason the
    // tagged root finds nothing.
    EXPECT_EQ(ComponentFinder::FindInParentWithTag(leaf, "Enemy"), root);
    EXPECT_EQ(ComponentFinder::FindInParentWithTag(root, "Enemy"), nullptr);
}

TEST_F(ServicesTest, AsyncSceneLoadCallsBackTheFrameAfterItCompletes) {
    engine.Scenes().Register("Next", [](engine::Scene&) { return true; });
    MakeController();
    int callbackFrame = -1;
    SceneMgr::Instance().LoadSceneAsync("Next",
                                        [&] { callbackFrame = static_cast<int>(engine.time.frameCount); });
    engine.RunFrame(kDt);  // the load completes at the end of this frame
    EXPECT_EQ(engine.Scenes().ActiveName(), "Next");
    EXPECT_EQ(callbackFrame, -1);
    engine.RunFrame(kDt);
    // The callback waits in a routine for the load to finish, so it runs in the second frame, when
    // the new scene is already active.
    EXPECT_EQ(callbackFrame, 2);

    // Stopping every routine of the controller also stops a scene load waiting there.
    engine.Scenes().Register("Other", [](engine::Scene&) { return true; });
    callbackFrame = -1;
    SceneMgr::Instance().LoadSceneAsync("Other", [&] { callbackFrame = 0; });
    // The wait runs as a routine on the controller, so stopping its routines for some other
    // purpose also drops this callback; -1 shows that it never ran.
    MonoManager::Instance().StopAllRoutines();
    for (int i = 0; i < 3; ++i) engine.RunFrame(kDt);
    EXPECT_EQ(callbackFrame, -1);
}

class ServicesDataTest : public ServicesTest {
protected:
    void SetUp() override {
        // The base clears the log first, so whatever the installation logs stays available to the
        // test.
        ServicesTest::SetUp();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on missing
        // data.
        ASSERT_TRUE(game::Install(engine, GameOptions{SHAQI_TEST_ASSETS, true}));
    }
};

TEST_F(ServicesDataTest, PauseStopsScaledTimeOnceTheSettingsShow) {
    engine.Scenes().Load("EndlessModeScene");
    engine.RunFrame(kDt);
    GameManager::Instance().PauseGame();
    GameManager::Instance().PauseGame();  // while it loads: shown once
    // The panel loads over several frames. The loop ends as soon as it is registered, and after
    // ten frames at the latest, so a failed load cannot hang the test.
    for (int i = 0; i < 10 && !UIManager::Instance().panelDict.count("SettingPanel"); ++i)
        engine.RunFrame(kDt);
    EXPECT_EQ(engine.time.timeScale, 0);
    GameManager::Instance().PauseGame();  // live already: shown again, still paused
    EXPECT_EQ(engine.time.timeScale, 0);
    auto live = UIManager::Instance().LivePanels();
    // Three requests, two of them during loading and one afterwards, must still leave a single
    // panel.
    EXPECT_EQ(std::count(live.begin(), live.end(), "SettingPanel"), 1);
}

TEST_F(ServicesDataTest, TheThreeScenesLoadFromDataAndTheMenuHoldsTheController) {
    for (const char* name : {"MainMenuScene", "TeachModeScene", "EndlessModeScene"}) {
        // Puts the scene's name into each failure message of this loop.
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine.Scenes().Has(name));
        engine.Scenes().Load(name);
        engine.RunFrame(kDt);
        EXPECT_EQ(engine.Scenes().ActiveName(), name);
        EXPECT_NE(engine.Scenes().Active()->FindRoot("Main Camera"), nullptr);
    }
    // Loaded first in a normal start, the menu's controller went persistent and stays the only one.
    engine.Scenes().Load("MainMenuScene");
    // Held as a Ref, so if the second load destroyed this controller, the comparison below would
    // see null and not a dangling pointer.
    engine::Ref<MonoController> mc = MonoController::Instance();
    ASSERT_TRUE(mc);
    engine.Scenes().Load("MainMenuScene");
    engine.RunFrame(kDt);
    EXPECT_TRUE(mc == MonoController::Instance());
    EXPECT_EQ(engine.FindAll<MonoController>().size(), 1u);
    // The extra controller removes its node while the menu is being built, and that must not count
    // as a failed load.
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "Scene 'MainMenuScene' failed to load"));
}

TEST_F(ServicesDataTest, ResManagerLoadsAsynchronouslyThroughTheController) {
    // The menu brings the controller that asynchronous loads run on.
    engine.Scenes().Load("MainMenuScene");
    ASSERT_TRUE(MonoController::Instance());
    std::vector<engine::Node*> got;
    // A scene file is no template: the callback receives absent, in a later frame.
    ResManager::Instance().LoadAsync<engine::Node>("Scenes/MainMenuScene",
                                                   [&](engine::Node* n) { got.push_back(n); });
    EXPECT_TRUE(got.empty());
    for (int i = 0; i < 3; ++i) engine.RunFrame(kDt);
    // One null entry means the callback ran once even though nothing was loaded, so callers must
    // test the pointer they are given.
    EXPECT_EQ(got, std::vector<engine::Node*>{nullptr});
    EXPECT_EQ(ResManager::Instance().Load<engine::Node>("Nothing/Here"), nullptr);
}

}  // namespace
