/*
 * Drives panel loading, control lookup, pointer listeners and scene transitions through an engine
 * stepped one fixed frame at a time, over a small resource tree written to a temporary folder.
 * Each test loads a scene first, makes its calls on the UIManager or SceneMgr singleton, then runs
 * a few frames, because a panel that is not live yet arrives only in a later frame. Results are
 * read from the manager's lists, the panel nodes and the captured log. Tests that judge by the log
 * clear it shortly before the calls they check, so that older messages cannot satisfy them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
#include "game/Game.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/BasePanel.h"
#include "support/GameTestEngine.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// Frame counts in the tests stand for durations at this step: 36 frames are 0.3 s and 120 are one
// second. Changing it shifts every timed check of the transition.
constexpr float kDt = 1.0f / 120.0f;

// A resource root with the real interface root, event system and fade panel, plus simple panels.
class Panels : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = fs::path(testing::TempDir()) / ("shaqi_panels_" + std::to_string(::getpid()));
        // A leftover tree has to go first: copy_file throws when its target already exists, and it
        // does not create parent folders, so both directories are made before anything is copied
        // or written.
        fs::remove_all(root);
        fs::create_directories(root / "UI/Panel");
        fs::create_directories(root / "Scenes");
        fs::path assets = SHAQI_TEST_ASSETS;
        for (const char* f : {"UI/Canvas.json", "UI/EventSystem.json", "UI/Panel/FadePanel.json"})
            fs::copy_file(assets / f, root / f);
        // The node inside each file is called P, not the panel's own name, so a live node named
        // SettingPanel shows that the name came from the show and not from the file.
        for (const char* name :
             {"MainMenuPanel", "OperatePanel", "PlayerPanel", "EndlessPanel", "SettingPanel"})
            Write("UI/Panel/" + std::string(name) + ".json",
                  std::string(R"({"name": "P", "components": [{"type": "UIRect"}, {"type": "BasePanel"}]})"));
        // BackBtn carries two controls on one node, an image and a button, and Hidden has the same
        // pair but starts inactive. The control lookup test depends on both.
        Write("UI/Panel/ControlsPanel.json",
              R"({"name": "P", "components": [{"type": "UIRect"}, {"type": "BasePanel"}],
            "children": [
              {"name": "BackBtn", "components": [{"type": "UIRect"}, {"type": "UIImage"}, {"type": "UIButton"}]},
              {"name": "Hidden", "active": false, "components": [{"type": "UIRect"}, {"type": "UIImage"}, {"type": "UIButton"}]}]})");
        Write("UI/Panel/PadPanel.json",
              R"({"name": "P", "components": [{"type": "UIRect"}, {"type": "BasePanel"}],
            "children": [{"name": "Pad", "components": [{"type": "UIRect"}, {"type": "UIImage"}]}]})");
        for (const char* scene : {"MainMenuScene", "EndlessModeScene"})
            Write("Scenes/" + std::string(scene) + ".json",
                  R"({"nodes": [{"name": "Hooks", "components": [{"type": "MonoController"}]}]})");
        game::GameOptions go;
        // Resource paths resolve against the temporary tree, so it must be complete before the
        // install and stay in place until the test ends: panels and scenes are read from it while
        // frames run.
        go.assetsDir = root.string();
        go.headless = true;
        ASSERT_TRUE(game::Install(engine, go));
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // A missing parent folder raises no error here; the text is simply lost.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    bool Live(const std::string& name) {
        auto names = UIManager::Instance().LivePanels();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    fs::path root;
    GameTestEngine engine;
};

}  // namespace

TEST_F(Panels, FirstAndRepeatedShowsRunTheirCallbacksInOrder) {
    engine.Scenes().Load("MainMenuScene");
    std::vector<std::string> order;
    auto& ui = UIManager::Instance();
    auto noPara = engine::Callback<void()>::Lambda([&] { order.push_back("noPara"); });
    // Records two things for each call: whether a panel was passed, and whether the manager's
    // dictionary already held it at that moment.
    auto withPanel = engine::Callback<void(BasePanel*)>::Lambda([&](BasePanel* p) {
        order.push_back(p ? "panel" : "null");
        order.push_back(UIManager::Instance().panelDict.count("SettingPanel") ? "registered"
                                                                              : "unregistered");
    });
    ui.ShowPanel<BasePanel>("SettingPanel", UILayer::Middle, noPara, withPanel);
    ui.ShowPanel<BasePanel>("SettingPanel", UILayer::Middle, noPara,
                            withPanel);  // while the first still loads
    EXPECT_TRUE(order.empty());          // loads never finish in the call
    Frames(3);
    // The first three entries belong to the show that loaded the panel: its panel callback runs
    // before registration, then the plain one. The last three belong to the second show, which
    // finds the panel registered and runs the plain callback first. Code in a panel callback
    // therefore cannot count on finding the panel in panelDict.
    EXPECT_EQ(order,
              (std::vector<std::string>{"panel", "unregistered", "noPara", "noPara", "panel", "registered"}));
    // Two shows during one load still end in a single live panel.
    EXPECT_EQ(ui.LivePanels(), std::vector<std::string>{"SettingPanel"});
    BasePanel* panel = ui.GetPanel<BasePanel>("SettingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetNode().Parent(), ui.middle.Get());
    EXPECT_EQ(panel->GetNode().Name(), "SettingPanel");

    order.clear();
    ui.ShowPanel<BasePanel>("SettingPanel", UILayer::Middle, noPara, withPanel);
    EXPECT_EQ(order, (std::vector<std::string>{"noPara", "panel", "registered"}));  // at once

    ui.HidePanel("SettingPanel");
    engine::Log::ClearCaptured();
    EXPECT_EQ(ui.GetPanel<BasePanel>("SettingPanel"), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "SettingPanel not found"));
    ui.HidePanel("SettingPanel");  // nothing, and no message
}

// A hide that comes before the panel has loaded wins: the copy that arrives is dropped with its
// callbacks; a show asked for after the hide loads a panel of its own.
TEST_F(Panels, APanelHiddenWhileItLoadsNeverShows) {
    engine.Scenes().Load("MainMenuScene");
    auto& ui = UIManager::Instance();
    int called = 0;
    auto note = engine::Callback<void()>::Lambda([&] { ++called; });
    ui.ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle, note);
    ui.HidePanel("PlayerPanel");
    EXPECT_TRUE(ui.LoadingPanels().empty());
    Frames(3);
    EXPECT_TRUE(ui.LivePanels().empty());
    EXPECT_EQ(called, 0);

    // The counter is still 0 here, so the final 1 comes from the last show alone; the callback of
    // the show cancelled in between never runs.
    ui.ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle, note);
    ui.HidePanel("PlayerPanel");
    ui.ShowPanel<BasePanel>("PlayerPanel", UILayer::Middle, note);
    EXPECT_EQ(ui.LoadingPanels(), std::vector<std::string>{"PlayerPanel"});
    Frames(4);
    EXPECT_EQ(ui.LivePanels(), std::vector<std::string>{"PlayerPanel"});
    EXPECT_EQ(called, 1);
    // Counts nodes, not list entries: a dropped copy left under the layer would make this 2.
    EXPECT_EQ(ui.middle->ChildCount(), 1u);
}

TEST_F(Panels, CustomPointerListenersHearTheirKindOnTheControlsNode) {
    engine.Scenes().Load("MainMenuScene");
    auto& ui = UIManager::Instance();
    ui.ShowPanel<BasePanel>("PadPanel");
    Frames(3);
    auto* pad = ui.GetPanel<BasePanel>("PadPanel")->GetControl<engine::UIImage>("Pad");
    ASSERT_NE(pad, nullptr);
    std::vector<std::string> heard;
    // The label is captured by value because the callback outlives this call. Each entry is label
    // plus pointer id, so a listener handed the wrong pointer shows up too.
    auto note = [&heard](std::string what) {
        return engine::Callback<void(const engine::PointerEvent&)>::Lambda(
            [&heard, what](const engine::PointerEvent& e) {
                heard.push_back(what + std::to_string(e.pointerId));
            });
    };

    // Refused with a warning, and the node is left as it was.
    struct Refusal {
        engine::Component* control;
        engine::UIEventKind kind;
        bool withCallback;
        std::string warning;
    };
    const std::string noControl = "AddCustomEventListener: no control or no callback; nothing added.";
    // Kinds are bit flags. Submit, 512, is a single flag but no pointer event; down and up
    // together make 3, which is two pointer events at once. Both are refused, as are a null
    // control and an empty callback.
    for (const Refusal& r : {
             Refusal{nullptr, engine::kUIPointerDown, true, noControl},
             Refusal{pad, engine::kUIPointerDown, false, noControl},
             Refusal{pad, engine::kUISubmit, true,
                     "AddCustomEventListener: event kind 512 is not one pointer event; nothing added."},
             Refusal{pad, engine::UIEventKind(engine::kUIPointerDown | engine::kUIPointerUp), true,
                     "AddCustomEventListener: event kind 3 is not one pointer event; nothing added."},
         }) {
        // The first two cases expect the same text, so without clearing, the second would pass on
        // the first one's message.
        engine::Log::ClearCaptured();
        UIManager::AddCustomEventListener(
            r.control, r.kind,
            r.withCallback ? note("x") : engine::Callback<void(const engine::PointerEvent&)>{});
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, r.warning)) << r.warning;
    }
    EXPECT_EQ(pad->GetNode().Find<engine::UIPointerEvents>(), nullptr);

    UIManager::AddCustomEventListener(pad, engine::kUIPointerDown, note("down"));
    UIManager::AddCustomEventListener(pad, engine::kUIPointerClick, note("click"));
    UIManager::AddCustomEventListener(pad, engine::kUIPointerClick, note("again"));
    // Listeners on one control share a single component, whatever their kind.
    EXPECT_EQ(pad->GetNode().FindAllInChildren<engine::UIPointerEvents>().size(), 1u);
    ASSERT_TRUE(engine::UISystem::Get().ClickByName("Pad"));
    Frames(1);
    const std::string id = std::to_string(engine::kScriptPointerId);
    // One scripted click raises down and then click, and listeners of the same kind run in the
    // order they were added.
    EXPECT_EQ(heard, (std::vector<std::string>{"down" + id, "click" + id, "again" + id}));
}

TEST_F(Panels, ControlsAreListedByObjectNameAndKind) {
    engine.Scenes().Load("MainMenuScene");
    UIManager::Instance().ShowPanel<BasePanel>("ControlsPanel");
    Frames(3);
    BasePanel* panel = UIManager::Instance().GetPanel<BasePanel>("ControlsPanel");
    ASSERT_NE(panel, nullptr);
    // Two entries, although the node has three components: the UIRect is not listed as a control.
    ASSERT_EQ(panel->controlDict.at("BackBtn").size(), 2u);
    EXPECT_NE(panel->GetControl<engine::UIImage>("BackBtn"), nullptr);
    EXPECT_NE(panel->GetControl<engine::UIButton>("BackBtn"), nullptr);
    engine::Log::ClearCaptured();
    // The name is known but holds no slider, so the lookup logs an error and returns null instead
    // of handing back a control of another kind.
    EXPECT_EQ(panel->GetControl<engine::UISlider>("BackBtn"), nullptr);
    EXPECT_TRUE(
        engine::Log::Contains(engine::LogLevel::Error, "(BasePanel.GetControl) Control not found: BackBtn"));
    EXPECT_EQ(panel->controlDict.count("Hidden"), 0u);  // inactive when the panel was made
    EXPECT_EQ(panel->GetControl<engine::UIButton>("Hidden"), nullptr);
}

TEST_F(Panels, TransitionSwapsPanelsBehindTheCover) {
    engine.Scenes().Load("EndlessModeScene");
    auto& ui = UIManager::Instance();
    for (const char* p : {"PlayerPanel", "EndlessPanel"}) ui.ShowPanel<BasePanel>(p);
    Frames(2);
    ASSERT_TRUE(Live("PlayerPanel") && Live("EndlessPanel"));

    // The scene being left comes first, the destination second.
    SceneMgr::Instance().TransitionToScene("EndlessModeScene", "MainMenuScene");
    Frames(3);
    EXPECT_TRUE(Live("FadePanel"));
    EXPECT_TRUE(Live("EndlessPanel"));  // still fading in: nothing removed yet
    Frames(36);                         // 0.3 s of real time: covered
    EXPECT_FALSE(Live("PlayerPanel"));
    EXPECT_FALSE(Live("EndlessPanel"));
    EXPECT_FALSE(Live("MainMenuPanel"));
    // About 0.8 s after the call the new scene is active, yet its panel is still held back until
    // the wait is over and the cover has cleared.
    Frames(60);  // the scene loads during the one-second wait
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    EXPECT_FALSE(Live("MainMenuPanel"));
    Frames(100);  // the cover clears, then the menu's panel comes
    EXPECT_FALSE(Live("FadePanel"));
    EXPECT_TRUE(Live("MainMenuPanel"));
}

TEST_F(Panels, TransitionWithAnEmptyNameDoesNothing) {
    engine.Scenes().Load("MainMenuScene");
    engine::Log::ClearCaptured();
    SceneMgr::Instance().TransitionToScene("", "MainMenuScene");
    SceneMgr::Instance().TransitionToScene("MainMenuScene", "");
    Frames(5);
    // Exists() has to be asked first: Live() goes through Instance(), and the short circuit skips
    // that when there is no manager.
    EXPECT_FALSE(UIManager::Exists() && Live("FadePanel"));
    // The refusal is silent at every captured level, whichever of the two names is empty.
    EXPECT_TRUE(engine::Log::Captured().empty());
}
