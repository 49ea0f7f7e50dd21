#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/Clip.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
#include "game/Game.h"
#include "game/Scripts/General/Character.h"
#include "game/Scripts/Manager/EnemySpawnManager.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/Training/AttractMode.h"
#include "game/Scripts/Training/AutoPlayer.h"
#include "game/Scripts/Training/FighterView.h"
#include "game/Scripts/Training/TrainingOverlay.h"
#include "game/Scripts/Utility/AnimationManagement.h"
#include "support/GameTestEngine.h"

using namespace game;

namespace {

constexpr float kDt = 1.0f / 120.0f;

// A stand-in opponent: it stands where it is put, faces the player and plays one record on its
// own clock, as a minion's animation player would report it.
class Dummy : public Character {
public:
    std::shared_ptr<AnimationSO> move;
    float t = 0;
    bool playing = false;
    AnimationManagement* anim = nullptr;

    std::string StateName() const override { return playing ? "AttackState" : "IdleState"; }
    std::pair<float, float> ShaQiGauge() const override { return {shaQi, 100}; }
    float shaQi = 100;

    void OnFrame() override {
        if (playing) t += engine::Engine::Get().time.deltaTime;
        float length = move && move->animationClip ? move->animationClip->length : 1;
        if (playing && t >= length) playing = false;
        anim->currentAnimationSO = playing ? move : nullptr;
        anim->stateInfo = {playing ? move->clipName : std::string("Idle"), t / length, length, false};
    }
};

// An attack of `type` whose pre-attack volume is on from 0.5 s and its hit volume from 0.55 s.
std::shared_ptr<AnimationSO> FoeAttack(AttackType type) {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "FoeAttack";
    clip->length = 1;
    clip->activations.push_back({"Weapon/PreAttack", {{0, false}, {0.5f, true}, {0.6f, false}}});
    clip->activations.push_back({"Weapon/Hit", {{0, false}, {0.55f, true}, {0.65f, false}}});
    auto so = std::make_shared<AnimationSO>();
    so->clipName = "FoeAttack";
    so->animationClip = clip;
    so->animationType = AnimationType::Attack;
    so->atkType = type;
    return so;
}

// The headless game over the test assets, with a silent audio device.
void InstallGame(GameTestEngine& engine, game::GameOptions go) {
    go.assetsDir = SHAQI_TEST_ASSETS;
    go.headless = true;
    ASSERT_TRUE(game::Install(engine, go));
    engine::Audio::SetResourceRoot(SHAQI_TEST_ASSETS);
    engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
}

class Training : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(InstallGame(engine, {})); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    template <class F>
    bool Until(F done, float limit) {
        for (int i = 0; i * kDt < limit; ++i) {
            if (done()) return true;
            engine.RunFrame(kDt);
        }
        return done();
    }

    // The endless arena entered from the menu, the player standing, a bot playing it.
    void StartFight(float skill = 1) {
        engine.Scenes().Load("MainMenuScene");
        Frames(45);
        engine.Scenes().Load("EndlessModeScene");
        Frames(120);
        player = engine.FindFirst<Player>();
        ASSERT_NE(player, nullptr);
        // The arena's own minion and its spawner go: these tests bring their own opponent.
        for (Minion* m : engine.FindAll<Minion>()) {
            engine::Node* root = &m->GetNode();
            while (root->Parent()) root = root->Parent();
            engine::Object::Destroy(root);
        }
        if (EnemySpawnManager* spawner = EnemySpawnManager::Instance())
            engine::Object::Destroy(&spawner->GetNode());
        Frames(1);
        bot = engine.Install(engine::SystemSlot::Autoplay, std::make_unique<AutoPlayer>(skill, 7));
    }

    // The opponent `dx` in front of the player, facing it.
    Dummy* MakeFoe(float dx) {
        engine::Vec3 p = player->GetNode().WorldPosition();
        engine::Node* n = engine.CreateNode("Foe");
        n->SetLocalPosition({p.x + dx, p.y, 0});
        n->SetLocalScale({dx > 0 ? -1.0f : 1.0f, 1, 1});
        foe = n->AddComponent<Dummy>();
        foe->maxHP = foe->currentHP = 100;
        foe->anim = n->CreateChild("Skeleton")->AddComponent<MinionAnimation>();
        return foe;
    }

    GameTestEngine engine;
    Player* player = nullptr;
    AutoPlayer* bot = nullptr;
    Dummy* foe = nullptr;
};

// Each telegraph gets its answer, timed from the move's volumes: the guard opens just before the
// pre-attack volume of a blue (perfect parry) or plain attack, the dodge goes out just before the
// hit volume of a red one (perfect dodge).
TEST_F(Training, TheBotAnswersEachTelegraphInTime) {
    struct Case {
        AttackType type;
        PlayerState answer;
        float earliest, latest;  // of the foe's move time when the player's state changes
    } cases[] = {
        {AttackType::Blue, PlayerState::ParryState, 0.5f - 0.2f, 0.5f},
        {AttackType::Red, PlayerState::DodgeState, 0.55f - 0.15f, 0.55f},
        {AttackType::Heavy, PlayerState::ParryState, 0.2f, 0.5f},
    };
    StartFight();
    MakeFoe(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.type));
        foe->playing = false;
        auto calm = [&] {
            return player->currentPlayerState == PlayerState::IdleState ||
                   player->currentPlayerState == PlayerState::MoveState;
        };
        ASSERT_TRUE(Until(calm, 3));
        // Out of reach but in range: the bot neither closes in nor strikes while the blow comes.
        engine::Vec3 p = player->GetNode().WorldPosition();
        foe->GetNode().SetLocalPosition({p.x + 30, p.y, 0});
        foe->move = FoeAttack(c.type);
        foe->t = 0;
        foe->playing = true;
        ASSERT_TRUE(Until([&] { return player->currentPlayerState == c.answer || !foe->playing; }, 2));
        EXPECT_EQ(player->currentPlayerState, c.answer);
        EXPECT_GE(foe->t, c.earliest);
        EXPECT_LE(foe->t, c.latest);
        Until([&] { return !foe->playing; }, 2);
    }
}

// In reach of a foe at rest the bot presses light attacks in rhythm: the chain goes on past its
// first attack. Far away it walks up; hurt, with the medicine ready and no blow coming, it drinks.
TEST_F(Training, TheBotClosesInChainsAttacksAndHeals) {
    StartFight();
    MakeFoe(80);
    float x0 = player->GetNode().WorldPosition().x;
    ASSERT_TRUE(Until([&] { return player->currentPlayerState == PlayerState::AttackState; }, 4));
    EXPECT_GT(player->GetNode().WorldPosition().x, x0 + 30);
    EXPECT_EQ(player->comboString.substr(0, 1), "0");
    EXPECT_TRUE(Until([&] { return player->comboCount >= 2; }, 3)) << player->comboString;

    ASSERT_TRUE(Until([&] { return player->currentPlayerState != PlayerState::AttackState; }, 6));
    player->currentHP = 0.3f * player->maxHP;
    ASSERT_TRUE(player->canHeal);
    EXPECT_TRUE(Until([&] { return player->currentPlayerState == PlayerState::MedicineState; }, 3));
}

// The input display merges the devices, counts the frames each row of held controls lasted and
// keeps the last rows only.
TEST_F(Training, TheInputDisplayMergesDevicesAndCountsFrames) {
    StartFight();
    bot->SetPaused(true);
    auto* overlay = engine.GetSystem<TrainingOverlay>();
    ASSERT_NE(overlay, nullptr);
    auto& input = engine::InputSystem::Get();
    input.Keyboard().SetKey("j", true);
    input.Gamepad().SetButton("buttonEast", true);
    Frames(3);
    EXPECT_EQ(overlay->InputRows().front().held, "L Guard");
    EXPECT_EQ(overlay->InputRows().front().frames, 3u);
    input.Keyboard().SetKey("j", false);
    input.Gamepad().SetButton("buttonEast", false);
    input.Keyboard().SetKey("d", true);
    Frames(5);
    EXPECT_EQ(overlay->InputRows().front().held, "->");
    EXPECT_EQ(overlay->InputRows().front().frames, 5u);
    EXPECT_EQ(overlay->InputRows()[1].held, "L Guard");
    input.Keyboard().SetKey("d", false);
    for (int i = 0; i < 40; ++i) {
        input.Keyboard().SetKey("k", i % 2 == 0);
        Frames(1);
    }
    EXPECT_EQ(overlay->InputRows().size(), TrainingOverlay::kInputRows);
}

// What the watcher reads of a move: the hit and pre-attack windows from its clip's activation
// tracks, and the telegraph from the move's type or a lit light's colour.
TEST(FighterViews, WindowsAndTelegraphs) {
    auto so = FoeAttack(AttackType::Red);
    auto w = WindowsOf(*so);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].kind, MoveWindow::PreAttack);
    EXPECT_FLOAT_EQ(w[0].start, 0.5f);
    EXPECT_EQ(w[1].kind, MoveWindow::Hit);
    EXPECT_FLOAT_EQ(w[1].end, 0.65f);
    struct {
        engine::Color c;
        Telegraph t;
    } lights[] = {{{1, 0.1f, 0.1f, 1}, Telegraph::Red},
                  {{0.2f, 0.4f, 1, 1}, Telegraph::Blue},
                  {{1, 0.9f, 0.8f, 1}, Telegraph::None}};
    for (auto& l : lights) EXPECT_EQ(TelegraphOfColor(l.c), l.t);
}

// After half a minute on the resting menu a bot fight plays behind it; input before that starts
// the wait again, and any input during the fight brings the menu's scene back at once.
TEST_F(Training, AttractModeStartsOnAnIdleMenuAndEndsOnInput) {
    constexpr float kStep = 1.0f / 30.0f;
    auto run = [&](float seconds) {
        for (int i = 0; i < std::lround(seconds / kStep); ++i) engine.RunFrame(kStep);
    };
    engine.Scenes().Load("MainMenuScene");
    auto* attract = engine.GetSystem<AttractMode>();
    ASSERT_NE(attract, nullptr);
    auto& mouse = engine::InputSystem::Get().Mouse();
    run(20);
    mouse.SetPosition(200, 200);
    run(20);
    EXPECT_FALSE(attract->Active());
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    run(11);
    ASSERT_TRUE(attract->Active());
    EXPECT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
    auto panels = UIManager::Instance().LivePanels();
    EXPECT_NE(std::find(panels.begin(), panels.end(), "MainMenuPanel"), panels.end());
    run(2);
    engine::InputSystem::Get().Keyboard().SetKey("space", true);
    engine.RunFrame(kStep);
    EXPECT_FALSE(attract->Active());
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
    engine::InputSystem::Get().Keyboard().SetKey("space", false);
    run(1);
    EXPECT_FALSE(attract->Active());
}

// The demo behind the menu on a touch screen, as a phone left alone for half a minute shows it.
class AttractDemo : public Training {
protected:
    static constexpr float kStep = 1.0f / 30.0f;
    void SetUp() override {
        Training::SetUp();
        GameManager::touchControls = true;
    }
    void TearDown() override { GameManager::touchControls = false; }

    void Run(float seconds) {
        for (int i = 0; i < std::lround(seconds / kStep); ++i) engine.RunFrame(kStep);
    }
    // The menu left alone until the demo has played `into` seconds.
    void Demo(float into) {
        engine.Scenes().Load("MainMenuScene");
        attract = engine.GetSystem<AttractMode>();
        ASSERT_NE(attract, nullptr);
        for (int i = 0; i * kStep < AttractMode::kIdleSeconds + 1 && !attract->Active(); ++i)
            engine.RunFrame(kStep);
        ASSERT_TRUE(attract->Active());
        Run(into);
        ASSERT_TRUE(attract->Active());
        ASSERT_EQ(engine.Scenes().ActiveName(), "EndlessModeScene");
    }
    engine::Vec2 Centre(const std::string& widget) {
        engine::Vec2 c;
        EXPECT_TRUE(engine::UISystem::Get().CentreByName(widget, c)) << widget;
        return c;
    }
    std::vector<std::string> Panels() { return UIManager::Instance().LivePanels(); }

    AttractMode* attract = nullptr;
};

// Whatever wakes the demo (a key, the mouse, a finger, the pad), the menu comes back with only its
// own panel and nothing else of the fight, also when woken before the fight's HUD had loaded. The
// press is spent on waking: the demo's player does not act on it, nor does the menu (the tap on
// "Quit" opens no dialog, Enter on the focused "Tutorial" starts no scene change).
TEST_F(AttractDemo, WakingGivesTheMenuBackAsItWasAndActsOnNothing) {
    auto& input = engine::InputSystem::Get();
    struct Case {
        const char* what;
        float into;  // seconds of demo before it
        std::function<void(bool)> press;
    };
    const Case cases[] = {
        {"key J", 3, [&](bool d) { input.Keyboard().SetKey("j", d); }},
        {"Enter", 3, [&](bool d) { input.Keyboard().SetKey("enter", d); }},
        {"pad A", 3, [&](bool d) { input.Gamepad().SetButton("buttonSouth", d); }},
        {"pad X", 3, [&](bool d) { input.Gamepad().SetButton("buttonWest", d); }},
        {"click on Quit", 3,
         [&](bool d) {
             engine::Vec2 at = Centre("QuitGame");
             input.Mouse().SetPosition(at.x, at.y);
             input.Mouse().SetButton("leftButton", d);
         }},
        {"tap on Quit", 3,
         [&](bool d) {
             engine::Vec2 at = Centre("QuitGame");
             input.Touchscreen().Touch(0, d ? engine::TouchPhase::Began : engine::TouchPhase::Ended, at.x,
                                       at.y);
         }},
        {"tap in the fight's first frame", 0,
         [&](bool d) {
             input.Touchscreen().Touch(1, d ? engine::TouchPhase::Began : engine::TouchPhase::Ended, 40, 650);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Demo(c.into));
        // Focused as a keyboard player leaves it, so a Submit that got through would start the tutorial.
        auto* tutorial = UIManager::Instance()
                             .GetPanel<BasePanel>("MainMenuPanel")
                             ->GetControl<engine::UIButton>("TeachMode");
        engine::UISystem::Get().SetFocus(tutorial, true);

        int fightActs = 0;
        auto actions = InputManager::Instance().inputControl->Player();
        auto spy = engine::InputAction::Handler::Lambda(
            [&](const engine::InputAction::CallbackContext&) { ++fightActs; });
        actions.LightAttack().started.Add(spy);
        actions.Jump().started.Add(spy);
        c.press(true);
        engine.RunFrame(kStep);
        actions.LightAttack().started.Remove(spy);
        actions.Jump().started.Remove(spy);
        EXPECT_EQ(fightActs, 0) << "the demo's player acted on the press";
        EXPECT_FALSE(attract->Active());
        Run(0.3f);
        c.press(false);
        Run(2);

        EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene");
        EXPECT_EQ(Panels(), std::vector<std::string>{"MainMenuPanel"});
        EXPECT_EQ(engine.time.timeScale, 1);
        EXPECT_FALSE(engine::UISystem::Get().InputSuspended());
        EXPECT_EQ(engine::UISystem::Get().Focused(), tutorial);
        EXPECT_EQ(engine.FindFirst<Player>(), nullptr);
        input.Mouse().SetPosition(0, 0);
        Run(1);
    }
}

// The run after the demo answers every device: keys, the pad and the touch buttons (whose bridge
// must know the new player, not the demo's).
TEST_F(AttractDemo, TheFightAfterTheDemoAnswersKeysPadAndTouch) {
    auto& input = engine::InputSystem::Get();
    ASSERT_NO_FATAL_FAILURE(Demo(3));
    input.Keyboard().SetKey("space", true);
    Run(0.2f);
    input.Keyboard().SetKey("space", false);
    Run(1);
    ASSERT_TRUE(engine::UISystem::Get().ClickByName("TeachMode"));
    Run(2.5f);
    ASSERT_EQ(engine.Scenes().ActiveName(), "TeachModeScene");
    auto panels = Panels();
    ASSERT_NE(std::find(panels.begin(), panels.end(), "OperatePanel"), panels.end());
    Player* p = engine.FindFirst<Player>();
    ASSERT_NE(p, nullptr);

    struct Case {
        const char* what;
        PlayerState state;
        std::function<void(bool)> press;
    };
    auto touch = [&](const char* button) {
        return [&, button](bool d) {
            engine::Vec2 at = Centre(button);
            input.Touchscreen().Touch(2, d ? engine::TouchPhase::Began : engine::TouchPhase::Ended, at.x,
                                      at.y);
        };
    };
    const Case cases[] = {
        {"key J", PlayerState::AttackState, [&](bool d) { input.Keyboard().SetKey("j", d); }},
        {"pad X", PlayerState::AttackState, [&](bool d) { input.Gamepad().SetButton("buttonWest", d); }},
        {"touch light", PlayerState::AttackState, touch("LightAttackBtn")},
        {"touch heavy", PlayerState::AttackState, touch("HeavyAttackBtn")},
        {"touch parry", PlayerState::ParryState, touch("ParryBtn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto calm = [&] {
            return p->currentPlayerState == PlayerState::IdleState ||
                   p->currentPlayerState == PlayerState::MoveState;
        };
        ASSERT_TRUE(Until(calm, 3));
        c.press(true);
        bool answered = false;
        for (int i = 0; i < 10 && !answered; ++i) {
            engine.RunFrame(kStep);
            answered = p->currentPlayerState == c.state;
        }
        EXPECT_TRUE(answered);
        c.press(false);
        Run(0.1f);
    }
}

}  // namespace

namespace {

// A bot run as `shaqi --headless --bot --seed N --dt D` makes it.
struct BotCase {
    uint64_t seed;
    float dt;
};

// What the test lists print for a case (the default dumps its bytes, padding included).
void PrintTo(const BotCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", dt " << c.dt;
}

// Names that stay the same from run to run (the default prints the case's bytes, padding included).
std::string CaseName(const testing::TestParamInfo<BotCase>& info) {
    return "Seed" + std::to_string(info.param.seed) + "At" + std::to_string(int(1 / info.param.dt + 0.5f)) +
           "Hz";
}

// The game with the bot at the controls, its first scene `scene` loaded.
class BotRun : public testing::TestWithParam<BotCase> {
protected:
    void Start(const char* scene) {
        game::GameOptions go;
        go.bot = true;
        go.seed = GetParam().seed;
        engine::Random::Seed(go.seed);
        ASSERT_NO_FATAL_FAILURE(InstallGame(engine, go));
        ASSERT_TRUE(engine.Scenes().Load(scene));
    }
    // Frames at the case's frame time while `go` holds and less than `limit` seconds have passed.
    template <class F>
    void RunWhile(F go, float limit) {
        while (go() && engine.time.unscaledTime < limit) engine.RunFrame(GetParam().dt);
    }

    GameTestEngine engine;
};

// The bot plays the endless mode as `shaqi --headless --bot --scene EndlessModeScene --seconds 600`
// does: at two seeds and at both frame rates it beats at least five minions within ten minutes.
class EndlessBot : public BotRun {};

TEST_P(EndlessBot, ReachesLevelFiveWithinTenMinutes) {
    ASSERT_NO_FATAL_FAILURE(Start("EndlessModeScene"));
    auto level = [] {
        EnemySpawnManager* spawner = EnemySpawnManager::Instance();
        return spawner ? spawner->level : 0;
    };
    RunWhile([&] { return level() < 5 && engine.Scenes().ActiveName() == "EndlessModeScene"; }, 600);
    EXPECT_GE(level(), 5) << "after " << engine.time.unscaledTime << " s in " << engine.Scenes().ActiveName();
}

INSTANTIATE_TEST_SUITE_P(Seeds, EndlessBot, testing::Values(BotCase{1, 1.0f / 120}, BotCase{2, 1.0f / 120}),
                         CaseName);
// 60 frames per second: clips whose length is a whole number of frame steps must still end.
INSTANTIATE_TEST_SUITE_P(SixtyFps, EndlessBot,
                         testing::Values(BotCase{1, 0.0166667f}, BotCase{2, 0.0166667f}), CaseName);

// The bot walks the tutorial as `shaqi --headless --bot --scene TeachModeScene` does: every lesson's
// missions in order, the final fight, and back to the main menu.
class TeachBot : public BotRun {};

TEST_P(TeachBot, FinishesEveryLessonAndReturnsToTheMenu) {
    SettingManager::haveBeenTaught = false;
    ASSERT_NO_FATAL_FAILURE(Start("TeachModeScene"));
    std::string lesson;
    RunWhile(
        [&] {
            if (TeachStageManager* teach = TeachStageManager::Instance())
                lesson = TeachStageManager::StageName(teach->currentTeachStage);
            return engine.Scenes().ActiveName() == "TeachModeScene";
        },
        900);
    RunWhile([&] { return engine.Scenes().ActiveName() != "MainMenuScene"; }, 905);
    EXPECT_TRUE(SettingManager::haveBeenTaught) << "stuck in " << lesson;
    EXPECT_EQ(engine.Scenes().ActiveName(), "MainMenuScene") << "last lesson " << lesson;
}

// Two seeds at 120 and 60 frames per second, and the same game at 30 and 240: window edges and
// marks that a frame must land near, clip ends and the counters of the lessons all hold at each.
INSTANTIATE_TEST_SUITE_P(Seeds, TeachBot,
                         testing::Values(BotCase{1, 1.0f / 120}, BotCase{2, 1.0f / 120},
                                         BotCase{1, 0.0166667f}, BotCase{2, 0.0166667f},
                                         BotCase{1, 0.0333333f}, BotCase{1, 0.0041667f}),
                         CaseName);

}  // namespace
