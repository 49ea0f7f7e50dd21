// The pause menu of a fight: the keys and buttons that open and close it, and its graphics page,
// where a switch acts on the fight's own effects at once (speed lines the fight was loaded without
// wait for the next fight, and the page and the trace say so).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/LineStrip.h"
#include "engine/render/Material.h"
#include "engine/render/Trail.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
#include "game/Game.h"
#include "game/Scripts/Effect/RibbonTrailEffect.h"
#include "game/Scripts/Effect/StickEffect.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Player/Player.h"
#include "support/GameTestEngine.h"

namespace pause_menu {

using namespace game;

constexpr float kStep = 1.0f / 120.0f;

class PauseMenu : public testing::Test {
protected:
    void SetUp() override {
        Switches(true);
        game::GameOptions go;
        go.assetsDir = SHAQI_TEST_ASSETS;
        go.headless = true;
        ASSERT_TRUE(game::Install(engine, go));
        engine::Audio::SetResourceRoot(SHAQI_TEST_ASSETS);
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
    }
    void TearDown() override { Switches(true); }
    static void Switches(bool on) {
        SettingManager::openStickEffect = SettingManager::openBlurEffect = SettingManager::openTrailEffect =
            on;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kStep);
    }
    void Fight() {
        engine.Scenes().Load("EndlessModeScene");
        Frames(120);
        player = engine.FindFirst<Player>();
        ASSERT_NE(player, nullptr);
    }
    void Click(const char* widget) {
        ASSERT_TRUE(engine::UISystem::Get().ClickByName(widget)) << widget;
        Frames(1);
    }
    void OpenGraphicsPage() {
        GameManager::Instance().PauseGame();
        Frames(45);
        ASSERT_EQ(engine.time.timeScale, 0);
        Click("GraphicBtn");
        Frames(40);
    }
    // The ones in play (a sheathed weapon's lines are inactive with it).
    std::vector<engine::LineStrip*> Lines() {
        std::vector<engine::LineStrip*> out;
        for (StickEffect* s : engine.FindAll<StickEffect>()) out.push_back(s->lr.Get());
        return out;
    }
    std::vector<engine::Trail*> Trails() {
        std::vector<engine::Trail*> out;
        for (RibbonTrailEffect* r : engine.FindAll<RibbonTrailEffect>()) out.push_back(r->trail.Get());
        return out;
    }
    size_t LinesMade() { return engine.FindAll<StickEffect>(true).size(); }
    bool NoteShown() {
        for (auto* label : engine.FindAll<engine::UILabel>())
            if (label->GetNode().Name() == "NextFightNote") return true;  // found only while active
        return false;
    }
    nlohmann::json Settings() { return engine::Trace::FrameLine(engine)["settings"]; }

    GameTestEngine engine;
    Player* player = nullptr;
};

// Esc pauses as P and Start do, and is still the way back out: it resumes, as the pad's B does. The
// menu opens with its first tab focused for the key or pad that opened it.
TEST_F(PauseMenu, EscPausesLikePAndStartAndResumes) {
    ASSERT_NO_FATAL_FAILURE(Fight());
    auto& input = engine::InputSystem::Get();
    auto key = [&](const char* k) { return [&input, k](bool d) { input.Keyboard().SetKey(k, d); }; };
    auto pad = [&](const char* b) { return [&input, b](bool d) { input.Gamepad().SetButton(b, d); }; };
    struct Case {
        const char* what;
        std::function<void(bool)> pause, resume;
    };
    const Case cases[] = {
        {"Esc, then Esc", key("escape"), key("escape")},
        {"P, then Esc", key("p"), key("escape")},
        {"Start, then B", pad("start"), pad("buttonEast")},
    };
    auto tap = [&](const std::function<void(bool)>& press) {
        press(true);
        Frames(1);
        press(false);
        Frames(45);  // loaded and faded in on real time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(c.pause);
        EXPECT_EQ(engine.time.timeScale, 0);
        EXPECT_NE(UIManager::Instance().GetPanel<BasePanel>("SettingPanel"), nullptr);
        // Opened by a key or a pad: its first tab has the focus, drawn.
        auto* ui = engine::UISystem::Find();
        ASSERT_NE(ui->Focused(), nullptr);
        EXPECT_EQ(ui->Focused()->GetNode().Name(), "OperateBtn");
        EXPECT_TRUE(ui->FocusVisible());
        tap(c.resume);
        EXPECT_EQ(engine.time.timeScale, 1);
        EXPECT_FALSE(UIManager::Instance().panelDict.count("SettingPanel"));
        EXPECT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
    }
}

TEST_F(PauseMenu, EachSwitchActsOnTheFightAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Fight());
    player->SwitchMeleeWeapon();  // the blade drawn, with its lines
    Frames(60);
    ASSERT_FALSE(Lines().empty());
    ASSERT_FALSE(Trails().empty());
    ASSERT_NE(player->blurMaterial, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenGraphicsPage());
    player->blurMaterial->SetFloat("_BlurAmount", 0.004f);  // caught mid-turn

    // 1: the fight shows the effect, 0: it does not, -1: some of it.
    auto shown = [](auto list) {
        int on = 0;
        for (auto* d : list) on += d && d->Enabled();
        return on == int(list.size()) ? 1 : on == 0 ? 0 : -1;
    };
    struct Case {
        const char* toggle;
        const char* setting;
        std::function<int()> shows;
        bool showsAgain;  // a blur shows only while a move blurs
    };
    const Case cases[] = {
        {"StickToggle", "openStickEffect", [&] { return shown(Lines()); }, true},
        {"TrailToggle", "openTrailEffect", [&] { return shown(Trails()); }, true},
        {"BlurToggle", "openBlurEffect",
         [&] { return int(player->blurMaterial->GetFloat("_BlurAmount") != 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        Click(c.toggle);
        EXPECT_EQ(Settings()[c.setting], false);
        EXPECT_EQ(c.shows(), 0) << "the box is off, the effect still shows";
        Click(c.toggle);
        EXPECT_EQ(Settings()[c.setting], true);
        if (c.showsAgain) {
            EXPECT_EQ(c.shows(), 1) << "the box is on again, the effect does not show";
        }
    }
    EXPECT_FALSE(NoteShown());
    EXPECT_FALSE(Settings().contains("fromNextFight"));
}

TEST_F(PauseMenu, SpeedLinesSwitchedOnInAFightComeWithTheNextOne) {
    SettingManager::openStickEffect = false;
    ASSERT_NO_FATAL_FAILURE(Fight());
    EXPECT_EQ(LinesMade(), 0u);
    ASSERT_NO_FATAL_FAILURE(OpenGraphicsPage());
    EXPECT_FALSE(NoteShown());
    Click("StickToggle");
    EXPECT_TRUE(SettingManager::openStickEffect);
    EXPECT_TRUE(NoteShown());
    EXPECT_EQ(Settings()["fromNextFight"], nlohmann::json::array({"openStickEffect"}));
    Click("StickToggle");  // off again: nothing waits
    EXPECT_FALSE(NoteShown());
    EXPECT_FALSE(Settings().contains("fromNextFight"));
    Click("StickToggle");

    Click("ResumeBtn");
    ASSERT_NO_FATAL_FAILURE(Fight());
    EXPECT_GT(LinesMade(), 0u);
    EXPECT_TRUE(Settings()["openStickEffect"]);
    EXPECT_FALSE(Settings().contains("fromNextFight"));
}

}  // namespace pause_menu
