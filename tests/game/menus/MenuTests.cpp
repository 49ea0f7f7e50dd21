/*
 * Drives the game's menus, settings and dialogs on a headless engine and checks what is shown,
 * heard and loaded. A shared fixture installs the game over a small copy of the assets; tests then
 * open a scene, click controls by name or press simulated keys, and step fixed frames until a
 * fade, a panel or a scene change is due. Frame counts therefore stand for times, and a changed
 * fade length must be matched in them. Settings live in statics that outlast an engine, so the
 * set-up resets the ones the tests rely on. One test instead starts the built program with an
 * input script and reads the order of events from its trace.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
#include "game/Game.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/DialogBox/ConfirmCue.h"
#include "game/Scripts/UI/Panel/SettingPanel.h"
#include "game/Scripts/UI/SettingContent/BindingTable.h"
#include "game/Scripts/UI/SettingContent/SettingContent.h"
#include "game/Settings/InputControl/PlayerInputControl.h"
#include "support/GameTestEngine.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// The fixed step turns times into frame counts: 0.3 s is 36 frames, so one frame moves a linear
// fade of that length by about 0.028 of alpha.
constexpr float kDt = 1.0f / 120.0f;

// The real templates and scenes, with the click and the music made into looping records of a short
// clip: a looping source stays in the effect list, so every "BtnClick" played can be counted.
const fs::path& TestRoot() {
    // Built on the first call and shared by later tests in the same process, so no test may change
    // the files in it. The process id in the name keeps test processes that run side by side
    // apart.
    static const fs::path root = [] {
        fs::path r = fs::path(testing::TempDir()) / ("shaqi_menus_" + std::to_string(::getpid()));
        fs::remove_all(r);
        fs::path assets = SHAQI_TEST_ASSETS;
        // Each target directory is made first, so that fs::copy puts the contents of the source
        // directory into it.
        for (const char* dir : {"UI", "Scenes", "Audio/FX", "Audio/BGM"}) {
            fs::create_directories(r / dir);
            fs::copy(assets / dir, r / dir, fs::copy_options::recursive);
        }
        fs::create_directories(r / "Audio/Clips");
        fs::copy_file(assets / "Audio/Clips/BtnClick.wav", r / "Audio/Clips/BtnClick.wav");
        // Written after the copying, because ofstream replaces a file of the same name. The other
        // way round, fs::copy would fail on an existing file, as it is given no overwrite option.
        std::ofstream(r / "Audio/FX/BtnClick.json")
            << R"({"record": "AudioSO", "fields": {"type": "FX", "clips": ["Audio/Clips/BtnClick"], "isLoop": true}})";
        // The record's volume of 0.5 lets a test tell the music's own volume from the player's
        // setting: the two are multiplied.
        std::ofstream(r / "Audio/BGM/DemoBGM.json") << R"({"record": "AudioSO", "fields": {"type": "BGM",
            "clips": ["Audio/Clips/BtnClick"], "isLoop": true, "audioVolume": 0.5}})";
        return r;
    }();
    return root;
}

// googletest makes a new fixture object for each test, so the engine member starts afresh every
// time. Only static state carries over from one test to the next.
class MenuFixture : public testing::Test {
protected:
    void SetUp() override {
        // Start values that the tests compare against, such as 0.5 on the music slider. They are
        // statics, so without this a test would see what the one before it left.
        SettingManager::openStickEffect = SettingManager::openBlurEffect = SettingManager::openTrailEffect =
            true;
        SettingManager::fxValue = 1;
        SettingManager::bgmValue = 0.5f;
        SettingManager::haveBeenTaught = false;
        game::GameOptions go;
        go.assetsDir = TestRoot().string();
        go.headless = true;
        // A fatal failure in SetUp makes googletest skip the test's body, so no test runs on a
        // game that failed to install.
        ASSERT_TRUE(game::Install(engine, go));
        engine::Audio::SetResourceRoot(TestRoot().string());
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    bool Live(const std::string& name) {
        // Asked before Instance(), so that the answer is simply false while there is no UI
        // manager.
        if (!UIManager::Exists()) return false;
        auto names = UIManager::Instance().LivePanels();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void Click(const std::string& name) {
        // The assertion also checks that a control of this name could be clicked. Being fatal
        // inside a helper, it ends only the helper: the calling test goes on.
        ASSERT_TRUE(engine::UISystem::Get().ClickByName(name)) << name;
        // The click gets one frame to take effect. Tests that time a fade have to count this frame
        // too: Click and Frames(17) make 18.
        engine.RunFrame(kDt);
    }
    // The main menu as the game starts: the scene, its controller and the menu panel, faded in.
    void StartMenu() {
        engine.Scenes().Load("MainMenuScene");
        // 45 frames are 0.375 s: the 0.3 s fade-in and a few frames for loading.
        Frames(45);
        ASSERT_TRUE(Live("MainMenuPanel"));
    }
    // A fight scene entered from the menu (the frame-hook controller comes from the menu scene).
    void StartFight() {
        StartMenu();
        engine.Scenes().Load("EndlessModeScene");
        // Enough to enter the scene. No panel is shown here: tests that need the endless panel ask
        // for it themselves.
        Frames(2);
    }
    void Pause() {
        GameManager::Instance().PauseGame();
        Frames(45);  // loaded and faded in on real time
        ASSERT_TRUE(Live("SettingPanel"));
    }
    // Counts the sources now in the effect list, which works as a running total only because the
    // click's record loops. Tests that begin after some clicks take the count first and compare
    // with it.
    int ClicksHeard() {
        int n = 0;
        for (auto& s : AudioManager::Instance().FXList)
            if (s && s->Clip() && s->Clip()->Name() == "BtnClick") ++n;
        return n;
    }
    template <class T>
    T* Widget(const std::string& nodeName) {
        // Looks through every panel under the canvas and returns the first match, so the name has
        // to be unique among the open panels for this widget type. The pointer is a plain one:
        // fetch it again after its panel or page has been replaced.
        for (auto* w : UIManager::Instance().canvas->GetNode().FindAllInChildren<T>())
            if (w->GetNode().Name() == nodeName) return w;
        return nullptr;
    }
    SettingPanel* LiveSettings() { return UIManager::Instance().GetPanel<SettingPanel>("SettingPanel"); }
    float Alpha(const std::string& panel) {
        auto* p = UIManager::Instance().GetPanel<BasePanel>(panel);
        auto* g = p ? p->GetNode().Find<engine::UIGroup>() : nullptr;
        // -1 stands for no panel or no group. It lies below every real alpha, so a check for "less
        // than" passes on it as well; assert Live first where that matters.
        return g ? g->alpha : -1;
    }
    // A scene change through the fade panel: 0.3 s + 1 s + 0.3 s, and a few frames of loading.
    void FinishTransition() { Frames(220); }

    GameTestEngine engine;
};

// TEST_F names the suite after the fixture class, so these empty classes give one set-up three
// suites that can be filtered apart.
class Menus : public MenuFixture {};
class Settings : public MenuFixture {};
class Dialogs : public MenuFixture {};

}  // namespace

// ------------------------------------------------------------------------------------------ Menus

// A menu opens with its first button focused, and drawn so, for a player on keys or a pad: one who
// pressed a key or a pad button last, or anyone on a run without touch controls before any press.
TEST_F(Menus, TheMenuOpensFocusedOnItsFirstButtonForKeysAndPads) {
    using Input = engine::InputSystem;
    struct Case {
        const char* player;
        bool touchControls;
        // The press is made on the device itself rather than through Click, since the kind of
        // device used last decides whether the focus is drawn.
        std::function<void(Input&)> before;  // the last press before the menu opens
        bool focused;
    };
    const Case cases[] = {
        {"desktop, nothing pressed yet", false, [](Input&) {}, true},
        {"phone, nothing pressed yet", true, [](Input&) {}, false},
        {"phone with a pad", true, [](Input& in) { in.Gamepad().SetButton("buttonSouth", true); }, true},
        {"desktop, the mouse clicked", false, [](Input& in) { in.Mouse().SetButton("rightButton", true); },
         false},
        {"desktop, a finger", false,
         [](Input& in) { in.Touchscreen().Touch(0, engine::TouchPhase::Began, 5, 5); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        // Each case needs a game that has seen no press yet, so it gets its own engine beside the
        // fixture's.
        GameTestEngine fresh;
        game::GameOptions go;
        go.assetsDir = TestRoot().string();
        go.headless = true;
        go.touch = c.touchControls;
        ASSERT_TRUE(game::Install(fresh, go));
        fresh.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
        c.before(engine::InputSystem::Get());
        // A frame with the press in it runs before the scene is loaded, so the input has been
        // handled by the time the menu opens.
        fresh.RunFrame(kDt);
        fresh.Scenes().Load("MainMenuScene");
        for (int i = 0; i < 45; ++i) fresh.RunFrame(kDt);
        auto* ui = engine::UISystem::Find();
        ASSERT_NE(ui, nullptr);
        auto* first = UIManager::Instance()
                          .GetPanel<BasePanel>("MainMenuPanel")
                          ->GetControl<engine::UIButton>("TeachMode");
        if (c.focused) {
            EXPECT_EQ(ui->Focused(), first);
            EXPECT_TRUE(ui->FocusVisible());
        } else {
            // Only the drawing of the focus is checked here; which control holds it, if any, is
            // left open.
            EXPECT_FALSE(ui->FocusVisible());
        }
    }
    // A static that would outlast this test's engines, so it is put back for the tests that
    // follow.
    GameManager::touchControls = false;
}

// A dialog or the settings opened from a button give the focus back to it when they close, so the
// next key goes on from there.
TEST_F(Menus, ADialogGivesTheFocusBackToTheButtonThatOpenedIt) {
    StartMenu();
    auto& keyboard = engine::InputSystem::Get().Keyboard();
    // Down and up get a frame each. Without the frame after the release, two taps of the same key
    // in a row would look like one long press.
    auto tap = [&](const char* key) {
        keyboard.SetKey(key, true);
        Frames(1);
        keyboard.SetKey(key, false);
        Frames(1);
    };
    auto* ui = engine::UISystem::Find();
    auto* menu = UIManager::Instance().GetPanel<BasePanel>("MainMenuPanel");
    struct Case {
        const char* opener;
        // Counts the steps down the menu's column: TeachMode is 0, EndlessMode 1, Setting 2 and
        // QuitGame 3.
        int downs;  // from the first button
        const char* opened;
        const char* focusedThere;
    };
    for (Case c : {Case{"EndlessMode", 1, "TeachCue", "No"}, Case{"Setting", 2, "SettingPanel", "OperateBtn"},
                   Case{"QuitGame", 3, "QuitCue", "No"}}) {
        SCOPED_TRACE(c.opener);
        // Holds on the first round because the menu opens focused there, and on later ones because
        // each round walks back up at its end.
        ASSERT_EQ(ui->Focused(), menu->GetControl<engine::UIButton>("TeachMode"));
        for (int i = 0; i < c.downs; ++i) tap("downArrow");
        auto* opener = menu->GetControl<engine::UIButton>(c.opener);
        ASSERT_EQ(ui->Focused(), opener);
        tap("enter");
        Frames(45);
        ASSERT_TRUE(Live(c.opened));
        ASSERT_NE(ui->Focused(), nullptr);
        EXPECT_EQ(ui->Focused()->GetNode().Name(), c.focusedThere);
        EXPECT_TRUE(ui->FocusVisible());
        tap("escape");
        Frames(45);
        EXPECT_FALSE(Live(c.opened));
        EXPECT_EQ(ui->Focused(), opener);
        EXPECT_TRUE(ui->FocusVisible());
        // As many steps up as were taken down, back to TeachMode where the next case starts
        // counting.
        for (int i = 0; i < c.downs; ++i) tap("upArrow");
    }
}

TEST_F(Menus, EndlessModeAsksFirstUntilTheTutorialIsFinished) {
    StartMenu();
    Click("EndlessMode");
    Frames(3);
    EXPECT_TRUE(Live("TeachCue"));
    EXPECT_FALSE(Live("FadePanel"));
    Click("No");
    // With the frame inside Click this makes 41, past the 36 of the dialog's fade-out.
    Frames(40);
    EXPECT_FALSE(Live("TeachCue"));
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");

    SettingManager::haveBeenTaught = true;  // as the tutorial's last lesson sets it
    Click("EndlessMode");
    Frames(3);
    EXPECT_FALSE(Live("TeachCue"));
    EXPECT_TRUE(Live("FadePanel"));
    // 220 frames are 1.83 s, against 1.6 s for the fade's three parts; the rest is left for
    // loading.
    FinishTransition();
    EXPECT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
    EXPECT_TRUE(Live("EndlessPanel"));
    EXPECT_FALSE(Live("MainMenuPanel"));
}

TEST_F(Menus, EveryClickPlaysBtnClick) {
    StartMenu();
    auto& ui = UIManager::Instance();
    Click("Setting");
    Frames(3);
    EXPECT_EQ(ClicksHeard(), 1);
    // Closed directly rather than by a button, so that only the opening click adds to the count.
    ui.HidePanel("SettingPanel");
    Click("QuitGame");
    Frames(3);
    ui.HidePanel("QuitCue");
    Click("EndlessMode");
    Frames(3);
    ui.HidePanel("TeachCue");
    // A name that no branch of the panel knows is still heard: the sound does not depend on which
    // control was clicked.
    ui.GetPanel<BasePanel>("MainMenuPanel")->OnClick("NoSuchControl");
    // Pressed twice before the fade panel is up to cover the menu: both heard, one scene change.
    engine::UISystem::Get().ClickByName("TeachMode");
    // Called without Click, which would run a frame between the two presses and let the fade panel
    // come up.
    engine::UISystem::Get().ClickByName("TeachMode");
    Frames(3);
    // Setting, QuitGame, EndlessMode, the unknown control and TeachMode twice: 1 + 1 + 1 + 1 + 2 =
    // 6.
    EXPECT_EQ(ClicksHeard(), 6);
    EXPECT_TRUE(Live("FadePanel"));
    FinishTransition();
    EXPECT_EQ(engine.Scenes().ActiveName(), "TeachModeScene");
}

TEST_F(Menus, PanelsFadeInOnRealTime) {
    StartMenu();
    // Game time stands still from here on, so a fade that ran on it would stay at its first alpha.
    engine.SetTimeScale(0);
    struct Case {
        const char* panel;
        float duration;
    };
    for (Case c : {Case{"MainMenuPanel", 0.3f}, Case{"EndlessPanel", 0.5f}, Case{"SettingPanel", 0.3f}}) {
        SCOPED_TRACE(c.panel);
        UIManager::Instance().HidePanel(c.panel);
        UIManager::Instance().ShowPanel<BasePanel>(c.panel);
        // Stops on the first frame that has the panel, because the fade starts there: one frame of
        // a 0.3 s fade gives 0.028, under the limit of 0.05, while five would give 0.14.
        for (int i = 0; i < 5 && !Live(c.panel); ++i) Frames(1);  // loading
        ASSERT_TRUE(Live(c.panel));
        EXPECT_LT(Alpha(c.panel), 0.05f);
        // Half the fade: 18 frames for 0.3 s, 30 for 0.5 s. The tolerance of 0.05 absorbs a frame
        // lost when the cast cuts off the fraction.
        Frames(static_cast<int>(c.duration / 2 / kDt));
        EXPECT_NEAR(Alpha(c.panel), 0.5f, 0.05f);
        // A whole duration on top of the half, so the alpha must have stopped at exactly 1 and not
        // run past it.
        Frames(static_cast<int>(c.duration / kDt));
        EXPECT_EQ(Alpha(c.panel), 1.0f);
    }
}

TEST_F(Menus, EndlessPanelShowsTheLevelUntilItCloses) {
    StartFight();
    UIManager::Instance().ShowPanel<BasePanel>("EndlessPanel");
    Frames(2);
    auto* number = Widget<engine::UILabel>("Number");
    ASSERT_NE(number, nullptr);
    EventCenter::Instance().EventTrigger(Events::EndlessLevelUpdate, 12);
    // No frame runs between the event and this check: the listener sets the text during the call.
    EXPECT_EQ(number->text, "12");
    UIManager::Instance().HidePanel("EndlessPanel");
    Frames(1);
    EXPECT_FALSE(EventCenter::Instance().HasEntry(Events::EndlessLevelUpdate));  // its listener went with it
}

TEST_F(Menus, ScriptedRunReachesTheEndlessSceneThroughSettingsAndTheCue) {
    std::string trace = testing::TempDir() + "shaqi_menu_flow_" + std::to_string(::getpid()) + ".jsonl";
    // The error stream is joined to the output, so a failed run shows its messages in the
    // assertion below.
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --size 1280x720 --frames 600 --input " +
                      SHAQI_SOURCE_DIR + "/tests/scripts/menu_flow.json --trace " + trace + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The output is read to its end first: pclose waits for the process, which could itself be
    // waiting on a full pipe.
    ASSERT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
    EXPECT_NE(out.find("summary: frames=600 scene=EndlessModeScene"), std::string::npos) << out;

    // What happened, as the first frame of each step, in order.
    std::vector<std::string> steps;
    // Keeps the first time a step is seen and drops repeats, so a state that lasts for many
    // frames, or comes back, is listed once.
    auto step = [&](const std::string& s) {
        if (std::find(steps.begin(), steps.end(), s) == steps.end()) steps.push_back(s);
    };
    std::ifstream in(trace);
    std::string line;
    // Without this flag the menu's very first frames, which have no settings panel either, would
    // count as "back".
    bool settingsSeen = false;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);
        auto panels = j.at("panels").get<std::vector<std::string>>();
        auto has = [&](const char* n) { return std::find(panels.begin(), panels.end(), n) != panels.end(); };
        const std::string scene = j.at("scene");
        if (scene == "MainMenuScene" && has("MainMenuPanel")) step("menu");
        if (has("SettingPanel")) {
            step("settings");
            settingsSeen = true;
            if (j.at("settings").at("bgmValue").get<float>() > 0.6f) step("music moved");
        }
        if (settingsSeen && !has("SettingPanel") && has("MainMenuPanel")) step("back");
        if (has("TeachCue")) step("cue");
        if (has("FadePanel")) step("fade");
        if (scene == "EndlessModeScene") step("endless scene");
        // Tested after the scene alone, so that both steps come out in the expected order even if
        // they begin in the same frame.
        if (scene == "EndlessModeScene" && has("EndlessPanel")) step("endless panel");
    }
    fs::remove(trace);
    EXPECT_EQ(steps, (std::vector<std::string>{"menu", "settings", "music moved", "back", "cue", "fade",
                                               "endless scene", "endless panel"}));
}

// --------------------------------------------------------------------------------------- Settings

TEST_F(Settings, LeavingButtonsDependOnTheScene) {
    struct Case {
        bool fight;
        bool back, resume, quitToMenu;
    };
    // On the menu only Back is offered; in a paused fight Resume and Quit to menu take its place.
    for (Case c : {Case{false, true, false, false}, Case{true, false, true, true}}) {
        SCOPED_TRACE(c.fight ? "paused fight" : "main menu");
        if (c.fight) {
            StartFight();
            Pause();
            // Opening the settings through a pause stops game time; the panel still comes up, as
            // its fade runs on real time.
            EXPECT_EQ(engine.time.timeScale, 0);
        } else {
            StartMenu();
            Click("Setting");
            Frames(3);
        }
        SettingPanel* panel = LiveSettings();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->backBtn->GetNode().ActiveSelf(), c.back);
        EXPECT_EQ(panel->resumeBtn->GetNode().ActiveSelf(), c.resume);
        EXPECT_EQ(panel->quitToMenuBtn->GetNode().ActiveSelf(), c.quitToMenu);
        EXPECT_EQ(panel->currentSettingContent->GetNode().Name(), "OperateSetting");  // always the first tab
        UIManager::Instance().HidePanel("SettingPanel");
        Frames(1);
    }
}

TEST_F(Settings, TabSwitchesWaitForTheOldPageToFadeOut) {
    StartMenu();
    Click("Setting");
    Frames(40);
    // Taken after the menu's own click on Setting, which is heard, so that only clicks inside the
    // panel could change it.
    int heard = ClicksHeard();
    SettingPanel* panel = LiveSettings();
    // The image on a tab's button is enabled while that tab is the chosen one, so its state tells
    // which tab is marked.
    auto marker = [&](const char* tab) { return panel->GetControl<engine::UIImage>(tab)->Enabled(); };
    EXPECT_TRUE(marker("OperateBtn"));

    Click("SoundSettingBtn");
    EXPECT_FALSE(marker("OperateBtn"));  // dark at once
    Frames(10);                          // well inside the 0.2 s fade-out
    // Comes 11 frames, or 0.09 s, after the first switch, while the old page is still fading. This
    // second choice is dropped, not queued: the sound page is the one that appears.
    Click("GraphicBtn");
    Frames(40);
    EXPECT_EQ(panel->currentSettingContent->GetNode().Name(), "SoundSetting");
    EXPECT_TRUE(marker("SoundSettingBtn"));
    EXPECT_FALSE(marker("GraphicBtn"));
    // The old page is destroyed, not just hidden, so the new one is the only child.
    EXPECT_EQ(panel->settingContentFather->ChildCount(), 1u);

    // A Ref reads as null once its object is destroyed, which is how the check below tells a fresh
    // page from the old one; a plain pointer would be left dangling.
    engine::Ref<SettingContent> before = panel->currentSettingContent;
    Click("SoundSettingBtn");  // the page already shown comes back as a fresh copy
    Frames(40);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(panel->currentSettingContent->GetNode().Name(), "SoundSetting");
    EXPECT_EQ(ClicksHeard(), heard);  // the settings panel's own buttons make no click sound
}

TEST_F(Settings, MusicSliderChangesTheMusicAtOnceAndKeepsItsValue) {
    StartFight();
    AudioManager::Instance().PlayBGM("DemoBGM");
    // The music needs a few frames with the game running before the pause.
    Frames(3);
    Pause();
    Click("SoundSettingBtn");
    Frames(40);
    auto* music = Widget<engine::UISlider>("BgmSlider");
    auto* effects = Widget<engine::UISlider>("FxSlider");
    ASSERT_TRUE(music && effects);
    EXPECT_FLOAT_EQ(music->Value(), 0.5f);  // the run's start values
    EXPECT_FLOAT_EQ(effects->Value(), 1.0f);

    music->SetValue(0.8f);  // as dragging it does
    EXPECT_FLOAT_EQ(SettingManager::bgmValue, 0.8f);
    // The setting times the record's own volume: 0.8 * 0.5 = 0.4. No frame runs in between, so the
    // slider acts on the source directly.
    EXPECT_FLOAT_EQ(AudioManager::Instance().BGM->Volume(), 0.8f * 0.5f);
    effects->SetValue(0.3f);
    EXPECT_FLOAT_EQ(SettingManager::fxValue, 0.3f);

    Click("ResumeBtn");
    // Builds a new settings panel, so the old slider pointers must not be used after this; the
    // widgets are looked up again below.
    Pause();
    Click("SoundSettingBtn");
    Frames(40);
    EXPECT_FLOAT_EQ(Widget<engine::UISlider>("BgmSlider")->Value(), 0.8f);
    EXPECT_FLOAT_EQ(Widget<engine::UISlider>("FxSlider")->Value(), 0.3f);
}

// The box and the setting agree wherever the page is open: the menu's or a paused fight's.
TEST_F(Settings, EffectTogglesChangeTheSettingInAFightAsOnTheMenu) {
    struct Case {
        bool fight;
        bool trailAfter;
    };
    for (Case c : {Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(c.fight ? "paused fight" : "main menu");
        // The first case switches this off, so each case has to start by switching it on again.
        SettingManager::openTrailEffect = true;
        if (c.fight) {
            StartFight();
            Pause();
        } else {
            StartMenu();
            Click("Setting");
            Frames(40);
        }
        Click("GraphicBtn");
        Frames(40);
        auto* trail = Widget<engine::UIToggle>("TrailToggle");
        ASSERT_NE(trail, nullptr);
        EXPECT_TRUE(trail->IsOn());
        Click("TrailToggle");
        EXPECT_FALSE(trail->IsOn());  // the toggle moves either way
        EXPECT_EQ(SettingManager::openTrailEffect, c.trailAfter);
        // The other two effects keep their values: each box changes only its own setting.
        EXPECT_TRUE(SettingManager::openBlurEffect && SettingManager::openStickEffect);

        UIManager::Instance().HidePanel("SettingPanel");
        // Lets the closed panel go before it is asked for again, so that the next one is built
        // anew and reads the setting.
        Frames(1);
        UIManager::Instance().ShowPanel<BasePanel>("SettingPanel");
        Frames(40);
        Click("GraphicBtn");
        Frames(40);
        EXPECT_EQ(Widget<engine::UIToggle>("TrailToggle")->IsOn(), c.trailAfter);  // reopened: the setting
        UIManager::Instance().HidePanel("SettingPanel");
        Frames(1);
    }
}

TEST_F(Settings, ResumeAndQuitToMenuRestoreTheTimeScale) {
    for (std::string button : {"ResumeBtn", "QuitToMenuBtn"}) {
        SCOPED_TRACE(button);
        StartFight();
        UIManager::Instance().ShowPanel<BasePanel>("EndlessPanel");
        AudioManager::Instance().PlayBGM("DemoBGM");
        Frames(3);
        Pause();
        Click(button);
        // Checked one frame after the click: time runs again at once, before any scene change.
        EXPECT_EQ(engine.time.timeScale, 1);
        EXPECT_FALSE(Live("SettingPanel"));
        if (button == "ResumeBtn") {
            EXPECT_GT(AudioManager::Instance().BGM->Volume(), 0);
            EXPECT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
        } else {
            // Quitting silences the fight's music at once, while Resume brings it back to a volume
            // above 0.
            EXPECT_EQ(AudioManager::Instance().BGM->Volume(), 0);
            FinishTransition();  // completes: the fade panel's wait runs on game time
            EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
            EXPECT_TRUE(Live("MainMenuPanel"));
            EXPECT_FALSE(Live("EndlessPanel"));
        }
    }
}

// ---------------------------------------------------------------------------------------- Dialogs

TEST_F(Dialogs, NoDuringTheFadeInFadesOutFromFullAlpha) {
    struct Case {
        const char* opener;
        const char* dialog;
    };
    for (Case c : {Case{"QuitGame", "QuitCue"}, Case{"EndlessMode", "TeachCue"}}) {
        SCOPED_TRACE(c.dialog);
        StartMenu();
        Click(c.opener);
        // With the click's own frame this is 13 of 36, an alpha of about 0.36 and well under the
        // 0.6 asserted below.
        Frames(12);
        ASSERT_TRUE(Live(c.dialog));
        ASSERT_LT(Alpha(c.dialog), 0.6f);  // still fading in
        Click("No");
        EXPECT_GT(Alpha(c.dialog), 0.9f);  // one frame down from full
        Frames(17);                        // about half of 0.3 s
        EXPECT_NEAR(Alpha(c.dialog), 0.5f, 0.05f);
        // 1 + 17 + 20 = 38 frames since the answer, two more than the fade-out takes.
        Frames(20);
        EXPECT_FALSE(Live(c.dialog));
        EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");

        Click(c.opener);  // a fresh dialog
        Frames(3);
        EXPECT_TRUE(Live(c.dialog));
        // Four frames into a new fade the alpha is about 0.11. A dialog left over from before
        // would not start again near 0.
        EXPECT_LT(Alpha(c.dialog), 0.2f);
        UIManager::Instance().HidePanel(c.dialog);
        Frames(1);
    }
}

TEST_F(Dialogs, AnswersAreHeardAndTakenOnce) {
    StartMenu();
    Click("QuitGame");
    Frames(40);
    int heard = ClicksHeard();
    // Heard like a button but no answer: the dialog stays open for the "No" that follows.
    UIManager::Instance().GetPanel<BasePanel>("QuitCue")->OnClick("Message");
    Click("No");
    Click("No");  // closing: the dialog takes no second answer
    Click("Yes");
    Frames(3);
    // One for "Message" and one for the first "No". The second "No" and the "Yes" can still be
    // clicked, as the dialog is fading, but they make no sound and do nothing.
    EXPECT_EQ(ClicksHeard(), heard + 2);
    EXPECT_FALSE(engine.QuitRequested());
    Frames(40);

    Click("QuitGame");
    Frames(40);
    Click("Yes");
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(Dialogs, AClosingDialogTakesNoAnswerFromAnyDevice) {
    auto& input = engine::InputSystem::Get();
    struct Device {
        const char* name;
        std::function<void()> answer;
    };
    // Takes the device's setter as a function, so that a key and a pad button share the same press
    // and release, a frame each.
    auto tap = [&](std::function<void(bool)> set) {
        set(true);
        Frames(1);
        set(false);
        Frames(1);
    };
    const Device devices[] = {
        {"Escape", [&] { tap([&](bool d) { input.Keyboard().SetKey("escape", d); }); }},
        {"gamepad East", [&] { tap([&](bool d) { input.Gamepad().SetButton("buttonEast", d); }); }},
        {"click No", [&] { Click("No"); }},
        {"click Yes", [&] { Click("Yes"); }},
    };
    for (auto [opener, dialog] : {std::pair{"QuitGame", "QuitCue"}, std::pair{"EndlessMode", "TeachCue"}}) {
        SCOPED_TRACE(dialog);
        StartMenu();
        Click(opener);
        Frames(40);
        const int heard = ClicksHeard();
        // Two frames here and six in the loop below make 8 of the fade's 36, so the dialog is
        // still up for every device's try.
        devices[0].answer();  // "No": the dialog starts closing
        for (const Device& d : devices) {
            const float before = Alpha(dialog);
            d.answer();
            // A fade-out starts from full alpha, so an answer that was taken again would push the
            // alpha back up.
            EXPECT_LT(Alpha(dialog), before) << d.name << " started the fade-out again";
        }
        EXPECT_EQ(ClicksHeard(), heard + 1);
        Frames(40);
        EXPECT_FALSE(Live(dialog));
        EXPECT_FALSE(engine.QuitRequested());
        EXPECT_FALSE(Live("FadePanel"));
        EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    }
}

TEST_F(Dialogs, TeachCueYesGoesToTheEndlessScene) {
    StartMenu();
    Click("EndlessMode");
    Frames(40);
    Click("Yes");
    // The second answer falls on a closing dialog and must not start another scene change.
    Click("Yes");
    Frames(3);
    EXPECT_TRUE(Live("FadePanel"));
    FinishTransition();
    EXPECT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
    EXPECT_FALSE(Live("TeachCue"));
    EXPECT_TRUE(Live("EndlessPanel"));
    // Going on to the endless mode does not count as having finished the tutorial, so the question
    // will be asked again.
    EXPECT_FALSE(SettingManager::haveBeenTaught);
}

TEST_F(Settings, ControlsPageListsTheActionSet) {
    auto rows = BindingTable::Rows();
    PlayerInputControl controls;
    // One row for each action of the player's set: an action added there without a row in the
    // table fails here.
    ASSERT_EQ(rows.size(), controls.Player().Get().Actions().size());
    struct Case {
        size_t row;
        const char *action, *keyboard, *gamepad, *touch;
    };
    for (Case c : {Case{0, "Move", "A D / ← →", "Left stick", "◀ ▶ buttons"},
                   Case{1, "Light attack", "J / Left click", "X", "Light button"},
                   Case{5, "Jump", "W", "A", "Jump button"},  // its pad binding has no group
                   Case{6, "Run", "—", "LB", "—"}}) {
        EXPECT_EQ(rows[c.row].action, c.action);
        EXPECT_EQ(rows[c.row].keyboard, c.keyboard);
        EXPECT_EQ(rows[c.row].gamepad, c.gamepad);
        EXPECT_EQ(rows[c.row].touch, c.touch);
    }
}

TEST_F(Dialogs, CancelAnswersNoAndLeavesTheSettingsWhenNoDialogIsUp) {
    StartMenu();
    auto& keyboard = engine::InputSystem::Get().Keyboard();
    // Held for two frames and released for two, so one tap takes four frames in all.
    auto tapEscape = [&] {
        keyboard.SetKey("escape", true);
        Frames(2);
        keyboard.SetKey("escape", false);
        Frames(2);
    };
    Click("QuitGame");
    Frames(40);
    tapEscape();
    Frames(40);
    // The same key serves both: with a dialog up it answers "No", and nothing quits.
    EXPECT_FALSE(Live("QuitCue"));
    EXPECT_FALSE(engine.QuitRequested());

    Click("Setting");
    Frames(45);
    ASSERT_TRUE(Live("SettingPanel"));
    tapEscape();
    Frames(5);
    // Only nine frames after the key went down: leaving the settings does not wait for a fade as
    // long as a dialog's.
    EXPECT_FALSE(Live("SettingPanel"));
    EXPECT_TRUE(Live("MainMenuPanel"));
}
