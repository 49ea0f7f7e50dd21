/*
 * Starts a headless 1920x1080 game with touch switched on, lets the endless fight come up, then
 * feeds it finger events and checks what they lead to. The tests share one pattern: place a touch
 * at a button's current screen position, run a frame so the game takes it in, then look at the
 * button, the bridge's move, the player's state or a panel. The later tests change the screen size
 * instead and compare rectangles, caption sizes and opacity. The fixture must reach a grounded,
 * idle player with the touch panel live before a test body starts, since the button helpers look
 * the buttons up in that panel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Body.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "game/Game.h"
#include "game/Scripts/DataAssets/WeaponSO.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/MobileInputBridge.h"
#include "game/Scripts/Manager/SceneMgr.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/Player/MobileInputBtn.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Teach/TeachStageManager.h"
#include "game/Scripts/UI/Panel/TeachContentPanel.h"
#include "support/EmptyArena.h"
#include "support/GameTestEngine.h"

// The touch controls of the real "OperatePanel" in the endless arena (without its minion), driven
// by virtual fingers at the buttons' screen rectangles.
namespace {

using namespace game;
using engine::TouchPhase;
using engine::Vec2;
using P = PlayerInput;

// Each frame advances by this fixed step, so the frame limits below are also times: 60 frames are
// half a second and 240 are two seconds.
constexpr float kDt = 1.0f / 120.0f;

// GoogleTest builds a new fixture object for each test, so each test starts its own engine and
// loads the scene again.
class Touch : public testing::Test {
protected:
    // A failed ASSERT here returns from SetUp, and GoogleTest then skips the test body, so the
    // tests can use player and bridge without checking them for null.
    void SetUp() override {
        engine::Log::ClearCaptured();
        engine::RunOptions ro;
        ro.headless = true;
        ro.width = 1920;
        ro.height = 1080;
        // The returned pointer is kept because the layout tests resize the screen through it.
        platform = engine.Install(engine::SystemSlot::Platform, std::make_unique<engine::Platform>(ro));
        game::GameOptions go;
        go.assetsDir = EmptyArenaRoot();
        go.headless = true;
        go.touch = true;
        ASSERT_TRUE(game::Install(engine, go));
        engine.Install(engine::SystemSlot::Audio, engine::AudioSystem::Create(true));
        engine.Scenes().Load("EndlessModeScene");
        // Waits at most two seconds and stops at the first frame where both hold. Panel() is asked
        // first, so Settled() and its player lookup run only once the panel is there.
        for (int i = 0; i < 240 && !(Panel() && Settled()); ++i) Frame();
        ASSERT_TRUE(Panel()) << "the fight shows its touch controls";
        ASSERT_TRUE(Settled()) << "the player stands ready";
        bridge = MobileInputBridge::Instance();
        ASSERT_NE(bridge, nullptr);
        // The tests press buttons through the bridge but read the result from player, so both must
        // mean the same object.
        ASSERT_EQ(bridge->player.Get(), player);
    }

    // Gives null when there is no UI manager, when the name is not in the dictionary, and when the
    // entry's handle is empty. It is static so that lambdas without a capture can call it.
    static BasePanel* Live(const std::string& name) {
        if (!UIManager::Exists()) return nullptr;
        auto& panels = UIManager::Instance().panelDict;
        auto it = panels.find(name);
        return it == panels.end() ? nullptr : it->second.Get();
    }
    BasePanel* Panel() { return Live("OperatePanel"); }
    // Besides answering, this looks the player up again and stores it, so each wait on Settled()
    // also refreshes the pointer the tests use. It is false when there is no player.
    bool Settled() {
        player = engine.FindFirst<Player>();
        return player && player->isGrounded && player->canSwitchState &&
               player->currentPlayerState == PlayerState::IdleState;
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kDt);
    }
    // Searches the live panel at each call, so the panel must be up. When no button matches, it
    // records a failure and returns null.
    MobileInputBtn* Button(P which) {
        for (auto* b : Panel()->GetNode().FindAllInChildren<MobileInputBtn>())
            if (b->playerInput == which) return b;
        ADD_FAILURE() << "no button for " << engine::EnumName(which);
        return nullptr;
    }
    // Computed at the time of the call, so the point follows the button after a change of screen
    // size.
    Vec2 Centre(P which) { return Button(which)->rectTransform->ScreenCenter(); }
    // The finger number ties the events of one touch together: Began, Moved and Ended must use the
    // same one. The tests run a frame before they look for the effect.
    void Put(int finger, TouchPhase phase, Vec2 at) {
        engine::InputSystem::Get().Touchscreen().Touch(finger, phase, at.x, at.y);
    }
    void Down(int finger, P which) { Put(finger, TouchPhase::Began, Centre(which)); }
    // Ends the touch at the centre of the named button, wherever the finger was before.
    void Lift(int finger, P which) { Put(finger, TouchPhase::Ended, Centre(which)); }
    // The press and the release fall into separate frames, so the game sees one after the other.
    void Tap(int finger, P which) {
        Down(finger, which);
        Frame();
        Lift(finger, which);
        Frame();
    }
    float MoveX() const { return bridge->currentMove.x; }

    // Declared before the raw pointers below, which own nothing and point to objects that live in
    // the running game.
    GameTestEngine engine;
    engine::Platform* platform = nullptr;
    Player* player = nullptr;
    MobileInputBridge* bridge = nullptr;
};

// The last press sets x and does not add to it: with left held at -1, pressing right gives 1, not
// 0. Releasing right then gives 0, and the left button does not take the walk back although it is
// still pressed.
TEST_F(Touch, MoveButtonsSetTheMoveAndEveryReleaseResetsIt) {
    Down(0, P::MoveLeft);
    Frame();
    EXPECT_EQ(bridge->GetMoveVector(), (Vec2{-1, 0}));
    Lift(0, P::MoveLeft);
    Frame();
    EXPECT_EQ(bridge->GetMoveVector(), (Vec2{0, 0}));

    // Each release resets x, even with the other direction still held.
    Down(0, P::MoveLeft);
    Frame();
    Down(1, P::MoveRight);
    Frame();
    EXPECT_EQ(MoveX(), 1);
    Lift(1, P::MoveRight);
    Frame();
    EXPECT_TRUE(Button(P::MoveLeft)->IsPressed());
    EXPECT_EQ(MoveX(), 0);
    // A quarter of a second with left still held, to show that a held button does not apply its
    // direction again.
    Frame(30);
    EXPECT_EQ(player->currentPlayerState, PlayerState::IdleState) << "nothing walks";
    Lift(0, P::MoveLeft);
    Frame();

    // SetUp cleared the captured log, so the warning found here was not left by an earlier test.
    Button(P::MoveLeft)->TestInput();
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "测试触控"));
}

// After a scene change the touch controls come up as the fade clears: a thumb on ▶ as soon as it
// shows walks nobody while the screen is still black.
TEST_F(Touch, TheNextScenesButtonsShowOnlyOnceTheFadeHasCleared) {
    // Taken before the change of scene, because a button can be looked up only while its panel is
    // live. The same point is used for the button in the next scene.
    const Vec2 right = Centre(P::MoveRight);
    SceneMgr::Instance().TransitionToScene("EndlessModeScene", "TeachModeScene");
    Player* next = nullptr;
    float startX = 0;
    bool fadeSeen = false, cleared = false, fingerDown = false;
    for (int i = 0; i < 400 && !cleared; ++i) {
        Frame();
        BasePanel* fade = Live("FadePanel");
        // Remembers that a fade was seen, so the frames before it appears do not count as cleared.
        fadeSeen = fadeSeen || fade;
        cleared = fadeSeen && !fade;
        auto* group = fade ? fade->GetNode().Find<engine::UIGroup>() : nullptr;
        const bool black = group && group->alpha >= 0.99f;
        // The player is looked up only once the new scene is active and the screen black, so the
        // one from the old scene is not taken. Its x at that moment is the mark that later black
        // frames are compared with.
        if (!next && black && engine.Scenes().ActiveName() == "TeachModeScene") {
            next = engine.FindFirst<Player>();
            if (next) startX = next->GetNode().WorldPosition().x;
        }
        // The thumb goes down on ▶ as soon as there is one.
        if (next && !fingerDown && Panel()) {
            Put(3, TouchPhase::Began, right);
            fingerDown = true;
        }
        // Runs for each black frame from the one where the new player was found, including that
        // one.
        if (black && next) {
            EXPECT_FALSE(Panel()) << "touch controls behind the opaque fade, frame " << i;
            EXPECT_FLOAT_EQ(next->GetNode().WorldPosition().x, startX) << "walked in the dark, frame " << i;
        }
    }
    ASSERT_TRUE(cleared);
    ASSERT_NE(next, nullptr);
    Frame(5);  // loading
    EXPECT_TRUE(Panel()) << "the fade cleared without the touch controls";
    // The saved point is used again, so the touch ends where it began.
    Put(3, TouchPhase::Ended, right);
    Frame();
}

// The centre is half a height from the button's edge, so a full height away is clearly outside:
// with a centre at y 200 and a height of 100, the edge is at 150 and the finger goes to 100.
TEST_F(Touch, SlidingOffTheParryButtonLowersTheGuardOnlyWhenSlideOutCounts) {
    MobileInputBtn* parry = Button(P::Parry);
    Vec2 off = Centre(P::Parry) + Vec2{0, -parry->rectTransform->ScreenBounds().h};
    // In the first round the slide itself counts as the release. In the second the button keeps
    // the finger, and the guard drops only when the touch ends, even though it ends off the
    // button.
    for (bool slideOut : {true, false}) {
        SCOPED_TRACE(slideOut ? "slide out releases" : "slide out holds");
        parry->treatSlideOutAsUp = slideOut;
        Down(0, P::Parry);
        Frame();
        ASSERT_TRUE(player->isParrying);
        EXPECT_EQ(player->currentPlayerState, PlayerState::ParryState);
        Put(0, TouchPhase::Moved, off);
        Frame();
        EXPECT_EQ(player->isParrying, !slideOut);
        EXPECT_EQ(parry->IsUpThisFrame(), slideOut);
        Put(0, TouchPhase::Ended, off);
        Frame();
        EXPECT_FALSE(player->isParrying) << "lifting the finger always lowers the guard";
        // The second round needs an idle player to raise the guard again, so the first must have
        // played out.
        for (int i = 0; i < 60 && !Settled(); ++i) Frame();
    }
}

// The first finger owns the button. The second one's press changes neither the list of fingers nor
// the count, and does not register as a new press.
TEST_F(Touch, ASecondFingerOnAHeldButtonIsIgnoredWithoutMultiTouch) {
    MobileInputBtn* left = Button(P::MoveLeft);
    Down(0, P::MoveLeft);
    Frame();
    Down(1, P::MoveLeft);
    Frame();
    EXPECT_EQ(left->trackedFingerIndices, std::vector<int>{0});
    EXPECT_EQ(left->pressingCount, 1);
    EXPECT_FALSE(left->IsDownThisFrame());

    // The held finger lifts as a new one lands: down and then up in that frame, so x ends at 0.
    Lift(0, P::MoveLeft);
    Down(2, P::MoveLeft);
    Frame();
    EXPECT_TRUE(left->IsDownThisFrame());
    EXPECT_TRUE(left->IsUpThisFrame());
    EXPECT_EQ(left->trackedFingerIndices, std::vector<int>{2});
    EXPECT_EQ(MoveX(), 0);

    // The ignored finger never takes over: once the tracked one lifts, the button is free.
    Lift(2, P::MoveLeft);
    Frame();
    EXPECT_FALSE(left->IsPressed());
    EXPECT_TRUE(left->trackedFingerIndices.empty());
    // Finger 1 has been down all along without being tracked. Its touch is ended here so that the
    // number can begin a new one below.
    Lift(1, P::MoveLeft);
    Frame();

    // With several fingers allowed, both count.
    left->allowMultiTouch = true;
    // Both land before the same frame, so the per-frame count must be 2: it counts presses, not
    // just whether there was one.
    Down(0, P::MoveLeft);
    Down(1, P::MoveLeft);
    Frame();
    EXPECT_EQ(left->pressingCount, 2);
    EXPECT_EQ(left->downThisFrameCount, 2);
}

// The two move buttons are left out of the list, because they do take a finger that slides onto
// them.
TEST_F(Touch, ATouchThatSlidesOntoAnActionButtonNeverPressesIt) {
    for (P which : {P::LightAttack, P::HeavyAttack, P::Parry, P::Dodge, P::Jump, P::Medicine, P::SwitchWeapon,
                    P::Setting}) {
        SCOPED_TRACE(engine::EnumName(which));
        MobileInputBtn* button = Button(which);
        // Next to the button, on no button.
        engine::Rect r = button->rectTransform->ScreenBounds();
        // outside starts equal to the centre, so the ASSERT_NE after the search fails if none of
        // the four directions has a free spot.
        Vec2 c = Centre(which), outside = c;
        for (Vec2 d : {Vec2{0, -1}, Vec2{0, 1}, Vec2{-1, 0}, Vec2{1, 0}}) {
            // A step of 0.6 of the size ends just past the edge, which is at 0.5: for a button 100
            // wide centred at x 500, the edge is at 550 and the point at 560.
            Vec2 at = c + Vec2{d.x * r.w * 0.6f, d.y * r.h * 0.6f};
            // The point must lie on the 1920x1080 screen set in SetUp and, by the loop below, on
            // none of the buttons.
            bool free = at.x > 0 && at.y > 0 && at.x < 1920 && at.y < 1080;
            for (auto* other : Panel()->GetNode().FindAllInChildren<MobileInputBtn>())
                free = free && !other->rectTransform->ContainsScreenPoint(at);
            if (free) {
                outside = at;
                break;
            }
        }
        ASSERT_NE(outside, c);
        Put(0, TouchPhase::Began, outside);
        Frame();
        // The first move brings the finger onto the button and the second shifts it while it is
        // there, so neither entering nor moving on it may press it.
        for (Vec2 at : {Centre(which), Centre(which) + Vec2{5, 5}}) {
            Put(0, TouchPhase::Moved, at);
            Frame();
            EXPECT_FALSE(button->IsPressed());
        }
        // The touch ends on the button, yet there is no release to report, because the button
        // never had this finger.
        Put(0, TouchPhase::Ended, Centre(which));
        Frame();
        EXPECT_FALSE(button->IsUpThisFrame());
    }
    EXPECT_EQ(player->currentPlayerState, PlayerState::IdleState) << "nothing was done";
    EXPECT_EQ(Live("SettingPanel"), nullptr);
}

// A thumb rolls from one move button onto the other: the walk turns without a frame of standing
// still, whichever way it rolls; a finger that slides onto a free move button takes it too.
TEST_F(Touch, AThumbRollingFromOneMoveButtonOntoTheOtherTurnsTheWalk) {
    Down(0, P::MoveLeft);
    Frame();
    ASSERT_EQ(MoveX(), -1);
    // Starts with the left button held, so the finger goes right, left and right again without a
    // new Began.
    for (P onto : {P::MoveRight, P::MoveLeft, P::MoveRight}) {
        SCOPED_TRACE(engine::EnumName(onto));
        P from = onto == P::MoveRight ? P::MoveLeft : P::MoveRight;
        Put(0, TouchPhase::Moved, Centre(onto));
        Frame();
        EXPECT_EQ(MoveX(), onto == P::MoveRight ? 1 : -1);
        EXPECT_TRUE(Button(onto)->IsPressed());
        EXPECT_FALSE(Button(from)->IsPressed());
        // The direction has to last after the turn, not just show in the frame of the roll.
        for (int i = 0; i < 20; ++i) {
            Frame();
            ASSERT_EQ(MoveX(), onto == P::MoveRight ? 1 : -1) << "frame " << i;
        }
        EXPECT_EQ(player->inputDir.x, onto == P::MoveRight ? 1 : -1);
    }
    // The last roll ended on the right button, so that is the one to release.
    Lift(0, P::MoveRight);
    Frame();
    EXPECT_EQ(MoveX(), 0);

    // From outside both, onto one: it takes the finger.
    engine::Rect left = Button(P::MoveLeft)->rectTransform->ScreenBounds();
    // Level with the middle of the left button but 0.6 of its height past its edge: with y at 100
    // and a height of 100, the finger starts at y 40.
    Put(1, TouchPhase::Began, {left.x + left.w / 2, left.y - left.h * 0.6f});
    Frame();
    EXPECT_EQ(MoveX(), 0);
    Put(1, TouchPhase::Moved, Centre(P::MoveLeft));
    Frame();
    EXPECT_EQ(MoveX(), -1);
    // A move button held by another finger is not taken from it.
    Put(1, TouchPhase::Moved, Centre(P::MoveRight));
    // In the same frame finger 1 moves over to the right button, which leaves the left one free
    // for finger 2.
    Down(2, P::MoveLeft);
    Frame();
    ASSERT_EQ(Button(P::MoveRight)->trackedFingerIndices, std::vector<int>{1});
    // Finger 2 slides onto a button that finger 1 holds. It gets nothing there, and it also loses
    // the left button it came from.
    Put(2, TouchPhase::Moved, Centre(P::MoveRight));
    Frame();
    EXPECT_EQ(Button(P::MoveRight)->trackedFingerIndices, std::vector<int>{1});
    EXPECT_FALSE(Button(P::MoveLeft)->IsPressed()) << "the finger that left it let go";
}

// Fingers 0 and 1 stay down while the panel opens. That stops the walk and the guard by itself,
// before either finger is lifted.
TEST_F(Touch, TheSettingsPanelBlocksPressesButNotReleases) {
    Down(0, P::MoveRight);
    Down(1, P::Parry);
    Frame();
    ASSERT_EQ(MoveX(), 1);
    ASSERT_TRUE(player->isParrying);

    Down(2, P::Setting);
    Frame();
    for (int i = 0; i < 60 && !Live("SettingPanel"); ++i) Frame();
    ASSERT_NE(Live("SettingPanel"), nullptr);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(bridge->blockOperate);
    EXPECT_EQ(MoveX(), 0) << "opening the panel stops the walk";
    EXPECT_FALSE(player->isParrying) << "and lowers the guard";
    Lift(2, P::Setting);
    Frame();

    // Uses a finger of its own, as 0 and 1 are still on their buttons.
    Tap(3, P::LightAttack);
    Tap(3, P::MoveLeft);
    EXPECT_EQ(MoveX(), 0);
    EXPECT_TRUE(player->comboString.empty()) << "a blocked press starts no attack";
    EXPECT_NE(player->currentPlayerState, PlayerState::AttackState);

    // Releases still go through: a move left over and a guard raised by other means are let go.
    bridge->currentMove.x = 1;
    player->ParryStart();
    ASSERT_TRUE(player->isParrying);
    Lift(0, P::MoveRight);
    Lift(1, P::Parry);
    Frame();
    EXPECT_EQ(MoveX(), 0);
    EXPECT_FALSE(player->isParrying);

    ASSERT_TRUE(engine::UISystem::Get().ClickByName("ResumeBtn"));
    Frame();
    EXPECT_FALSE(bridge->blockOperate);
    // Finger 0 was lifted while the panel was open, so this is a new press and not the old one
    // resumed.
    Down(0, P::MoveLeft);
    Frame();
    EXPECT_EQ(MoveX(), -1) << "the touch controls work again";
}

// The key and the button each give 1 and the sum is not limited to 1, so x is 2. Releasing the
// button takes away only its own share and leaves the key's 1.
TEST_F(Touch, KeyboardAndTouchMovementAdd) {
    auto& keyboard = engine::InputSystem::Get().Keyboard();
    keyboard.SetKey("d", true);
    Down(0, P::MoveRight);
    Frame(2);
    Vec2 dir;
    InputManager::Instance().ReadMoveInput(dir);
    EXPECT_EQ(dir, (Vec2{2, 0}));
    EXPECT_EQ(player->inputDir, (Vec2{2, 0}));
    Lift(0, P::MoveRight);
    Frame(2);
    InputManager::Instance().ReadMoveInput(dir);
    EXPECT_EQ(dir, (Vec2{1, 0}));
}

TEST_F(Touch, EachActionButtonReachesItsPlayerOperation) {
    // One button and the test that tells whether its press reached the player or the game.
    struct Row {
        P button;
        std::function<bool(Player&)> tookEffect;
    };
    // The weapon row's lambda holds this by reference, so it must be declared before the rows and
    // set anew before each press.
    WeaponSO* before = nullptr;
    // The settings row comes last because it sets the time scale to 0, and each row first waits
    // for the player to settle.
    const Row rows[] = {
        {P::LightAttack, [](Player& p) { return p.currentPlayerState == PlayerState::AttackState; }},
        {P::HeavyAttack,
         [](Player& p) { return p.currentPlayerState == PlayerState::AttackState && p.comboString == "1"; }},
        {P::Dodge, [](Player& p) { return p.currentPlayerState == PlayerState::DodgeState; }},
        {P::Jump, [](Player& p) { return p.rb && p.rb->Velocity().y > 0 && !p.isGrounded; }},
        {P::Medicine, [](Player& p) { return p.currentPlayerState == PlayerState::MedicineState; }},
        {P::SwitchWeapon, [&](Player& p) { return p.CurrentWeaponSO() != before; }},
        {P::Setting,
         [](Player&) { return Live("SettingPanel") != nullptr && engine::Time::TimeScale() == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(engine::EnumName(row.button));
        // The action of the row before may still be playing, so up to three seconds are allowed
        // for it to end.
        for (int i = 0; i < 360 && !Settled(); ++i) Frame();
        ASSERT_TRUE(Settled());
        before = player->CurrentWeaponSO();
        Down(0, row.button);
        bool seen = false;
        for (int i = 0; i < 60 && !seen; ++i) {
            Frame();
            // The press lasts a single frame, but the effect may come later, so the check goes on
            // for up to 60 frames and stops at the first hit.
            if (i == 0) Lift(0, row.button);
            seen = row.tookEffect(*player);
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(Touch, TraceNamesEachButtonWithItsRectangleAndWhetherItIsHeld) {
    Down(0, P::Jump);
    Frame();
    auto line = engine::Trace::FrameLine(engine);
    ASSERT_TRUE(line.contains("touch"));
    const auto& buttons = line["touch"]["buttons"];
    std::vector<std::string> names;
    for (const auto& b : buttons) {
        names.push_back(b["playerInput"].get<std::string>());
        // The trace gives a name only, so the enum's own name table is searched to find the button
        // again.
        P which = P::None;
        for (auto& [name, value] : engine::EnumNames<P>::Table())
            if (names.back() == name) which = value;
        engine::Rect r = Button(which)->rectTransform->ScreenBounds();
        // The order is x, y, width, height, compared with the button's current screen rectangle
        // without any tolerance.
        EXPECT_EQ(b["rect"], (nlohmann::json{r.x, r.y, r.w, r.h})) << names.back();
        EXPECT_EQ(b["pressed"].get<bool>(), names.back() == "Jump") << names.back();
    }
    // The order of the buttons in the trace is checked as well as the names.
    EXPECT_EQ(names,
              (std::vector<std::string>{"MoveLeft", "MoveRight", "Medicine", "SwitchWeapon", "LightAttack",
                                        "HeavyAttack", "Parry", "Dodge", "Jump", "Setting"}));
    EXPECT_EQ(line["touch"]["blocked"], false);

    UIManager::Instance().HidePanel("OperatePanel");
    Frame();
    EXPECT_FALSE(engine::Trace::FrameLine(engine).contains("touch")) << "no panel, no section";
}

// Every button inside the screen, none on another or on the HUD (the status block, the medicine
// gauge, the level plate), thumb-sized on a phone, from 4:3 to 21:9.
TEST_F(Touch, ButtonsStayThumbSizedAndClearOfTheHudFromFourThreeToTwentyOneNine) {
    UIManager::Instance().ShowPanel<BasePanel>("EndlessPanel", UILayer::Middle);
    Frame(60);
    ASSERT_NE(Live("EndlessPanel"), nullptr);
    // The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 10
    // and one starting at 10 give false.
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    struct Screen {
        int w, h;
        float minSide;  // pixels
    };
    // The smallest allowed side depends on the screen: 73 at a height of 720 is the 110 of a 1080
    // screen scaled by 720/1080 and rounded down.
    for (Screen s : {Screen{1024, 768, 60}, Screen{1920, 1080, 110}, Screen{2400, 1080, 110},
                     Screen{2520, 1080, 110}, Screen{1280, 720, 73}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        platform->SetScreenSize(s.w, s.h);
        // The rectangles are read only after a frame has run at the new size.
        Frame();
        // Graphics with an alpha of 0 are skipped, since a button over them hides nothing.
        std::vector<engine::Rect> hud;
        for (const char* panel : {"PlayerPanel", "EndlessPanel"})
            for (auto* g : Live(panel)->GetNode().FindAllInChildren<engine::UIGraphic>())
                if (auto* r = g->GetNode().Find<engine::UIRect>(); r && g->color.a > 0)
                    hud.push_back(r->ScreenBounds());
        // With an empty list the overlap checks below would pass without testing anything.
        ASSERT_GT(hud.size(), 10u);
        auto buttons = Panel()->GetNode().FindAllInChildren<MobileInputBtn>();
        ASSERT_EQ(buttons.size(), 10u);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const char* name = engine::EnumName(buttons[i]->playerInput);
            engine::Rect r = buttons[i]->rectTransform->ScreenBounds();
            EXPECT_GE(std::min(r.w, r.h), s.minSide) << name;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s.w && r.y + r.h <= s.h) << name;
            // Starting at i + 1 compares each pair once and no button with itself.
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(overlap(r, buttons[j]->rectTransform->ScreenBounds()))
                    << name << " on " << engine::EnumName(buttons[j]->playerInput);
            for (const engine::Rect& h : hud) EXPECT_FALSE(overlap(r, h)) << name << " covers the HUD";
        }
    }
}

// On a 6.5" phone of 2400x1080 (405 pixels to the inch) every caption under a glyph is at least
// 2 mm tall.
TEST_F(Touch, CaptionsAreAtLeastTwoMillimetresTallOnAPhone) {
    platform->SetScreenSize(2400, 1080);
    Frame();
    // The diagonal is about 2632 pixels over 6.5 inches, or 165.1 mm, which gives about 15.9
    // pixels per mm. Two millimetres are therefore about 32 pixels.
    const float pixelsPerMm = std::hypot(2400.0f, 1080.0f) / (6.5f * 25.4f);
    int captions = 0;
    for (auto* b : Panel()->GetNode().FindAllInChildren<MobileInputBtn>()) {
        for (auto* label : b->GetNode().FindAllInChildren<engine::UILabel>()) {
            if (label->GetNode().Name() != "Caption") continue;
            ++captions;
            engine::uilayout::Frame f;
            ASSERT_TRUE(engine::uilayout::FrameOf(label->GetNode(), f));
            // The font size is in the label's own units, so it is scaled to the screen first: a
            // size of 16 at a scale of 2 is 32 pixels, just over 2 mm.
            float px = label->fontSize * engine::uilayout::PixelScale(f.toScreen);
            EXPECT_GE(px / pixelsPerMm, 2.0f) << label->text << ": " << px << " px";
        }
    }
    // Ten buttons less the two arrows. The count also shows that the loop did find labels to
    // measure.
    EXPECT_EQ(captions, 8) << "every button but the arrows has a caption";
}

// A held button tints but stays as see-through as at rest: a parry held while the minion stands
// behind the button must not hide it.
TEST_F(Touch, PressedButtonsStaySeeThrough) {
    // How much of what lies behind the button's middle its ring and face hide.
    auto cover = [](MobileInputBtn* b) {
        // Each layer lets through 1 minus its alpha, and the shares multiply: a ring of 0.3 and a
        // face of 0.4 let 0.7 * 0.6 = 0.42 through, so they cover 0.58.
        float through = 1;
        for (auto* g : b->GetNode().FindAllInChildren<engine::UIGraphic>())
            if (g->GetNode().Name() == "Ring" || g->GetNode().Name() == "Face") through *= 1 - g->color.a;
        return 1 - through;
    };
    for (auto* b : Panel()->GetNode().FindAllInChildren<MobileInputBtn>()) {
        SCOPED_TRACE(engine::EnumName(b->playerInput));
        if (b->playerInput == P::Setting) continue;  // it pauses the fight
        float resting = cover(b);
        Down(0, b->playerInput);
        Frame();
        ASSERT_TRUE(b->IsPressed());
        // A button that covers 0.4 at rest may go up to 0.6 when pressed, while one that already
        // covers 0.7 may stay there but not rise.
        EXPECT_LE(cover(b), std::max(resting, 0.6f));
        Lift(0, b->playerInput);
        Frame();
        // The press may have started an attack, a dodge or a drink, so the player gets up to two
        // seconds to come to rest before the next button.
        for (int i = 0; i < 240 && !Settled(); ++i) Frame();
    }
}

// The tutorial's icon, tips and every lesson card, placed where its panel places them, stay on the
// screen and clear of every button and of the HUD at the aspects the buttons are laid out for, and
// clear of the HUD again when the touch controls go.
TEST_F(Touch, TheTutorialsCardsAndTipsStayClearOfTheButtonsAndTheHud) {
    UIManager::Instance().ShowPanel<BasePanel>("TeachContentPanel", UILayer::Middle);
    for (int i = 0; i < 10 && !Live("TeachContentPanel"); ++i) Frame();
    auto* panel = dynamic_cast<TeachContentPanel*>(Live("TeachContentPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->father);
    panel->ShowTeachIcon();
    panel->ShowJumpTip();
    std::vector<engine::Node*> elements{panel->currentTeachIcon.Get(), panel->currentJumpTip.Get()};
    // The name of each stage is also the name of its card under UI/TeachContent, so a new stage is
    // covered here as soon as it is in the enum table.
    for (auto& [name, stage] : engine::EnumNames<TeachStage>::Table()) {
        engine::Node* card =
            engine::Resources::Get().Instantiate("UI/TeachContent/" + std::string(name), panel->father.Get());
        ASSERT_NE(card, nullptr) << name;
        // The tag on the card chooses between the two places the panel has for cards. The cards
        // all exist at once here and are not compared with each other.
        card->SetLocalPosition(card->CompareTag("PreAttack") ? panel->type2_position : panel->type1_position);
        elements.push_back(card);
    }
    ASSERT_TRUE(elements[0] && elements[1]);
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // The round with touch controls must come first, because hiding the panel is not undone.
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "with the touch controls" : "without them");
        if (!touch) UIManager::Instance().HidePanel("OperatePanel");
        for (engine::Vec2 size :
             {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{2400, 1080}, Vec2{2520, 1080}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                         std::to_string(static_cast<int>(size.y)));
            platform->SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
            Frame();
            // Built anew for each size, as the rectangles change with the screen.
            std::vector<std::pair<std::string, engine::Rect>> taken;
            if (touch)
                for (auto* b : Panel()->GetNode().FindAllInChildren<MobileInputBtn>())
                    taken.push_back({engine::EnumName(b->playerInput), b->rectTransform->ScreenBounds()});
            for (auto* g : Live("PlayerPanel")->GetNode().FindAllInChildren<engine::UIGraphic>())
                if (auto* r = g->GetNode().Find<engine::UIRect>(); r && g->color.a > 0)
                    taken.push_back({"the HUD", r->ScreenBounds()});
            for (engine::Node* element : elements) {
                std::vector<std::pair<std::string, engine::Rect>> parts;
                for (auto* g : element->FindAllInChildren<engine::UIGraphic>(true))
                    if (auto* rect = g->GetNode().Find<engine::UIRect>(); rect && g->color.a > 0)
                        parts.push_back({g->GetNode().Name(), rect->ScreenBounds()});
                // An element with no visible part would pass all the checks below without being
                // tested.
                ASSERT_FALSE(parts.empty()) << element->Name();
                // One message for each part off the screen and each part under a button or the HUD.
                for (auto& [part, r] : parts)
                    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= size.x && r.y + r.h <= size.y)
                        << element->Name() << "/" << part << " leaves the screen";
                for (auto& [name, other] : taken) {
                    // Keeps the first part that overlaps, so a card with several parts under one
                    // button gives one message for that button.
                    std::string hidden;
                    for (auto& [part, r] : parts)
                        if (hidden.empty() && overlap(r, other)) hidden = part;
                    EXPECT_EQ(hidden, "") << element->Name() << " lies under " << name;
                }
            }
        }
    }
}

}  // namespace
