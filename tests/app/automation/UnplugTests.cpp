// Pulling the virtual pad out by script, through the devices the game reads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Automation.h"
#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Settings/InputControl/PlayerInputControl.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::Vec2;

namespace {

// The script parser, the times given to the player and the engine all use this one step, so frame
// f of the script is fed at f / 120 s.
constexpr float kDt = 1.0f / 120.0f;
using Strings = std::vector<std::string>;

// Stands in for the player's guard handlers.
class FakePlayer {
public:
    std::vector<std::string> calls;
    void ParryStart(const InputContext&) { calls.push_back("ParryStart"); }
    void ParryCancel(const InputContext&) { calls.push_back("ParryCancel"); }
    using H = InputManager::Handler;
    H Start() { return H::Bind(this, &FakePlayer::ParryStart); }
    H Cancel() { return H::Bind(this, &FakePlayer::ParryCancel); }
    // Hands over the calls recorded so far and leaves the list empty, so each check sees only what
    // happened since the one before it.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace

// A script pulls the pad out mid-action: the held stick and guard are let go, the keyboard still
// pauses and still moves the menu focus.
TEST(AutomationPad, ScriptedUnplugReleasesWhatThePadHeld) {
    GameTestEngine engine;
    engine::Log::ClearCaptured();
    auto& manager = InputManager::Instance();
    auto& input = engine::InputSystem::Get();
    manager.InitInputControl();
    PlayerInputControl& control = *manager.inputControl;
    auto Frame = [&] { engine.RunFrame(kDt); };
    control.Enable();
    FakePlayer fake;
    manager.AddPlayerInputListener("Parry", fake.Start());
    manager.AddPlayerInputListenerCancel("Parry", fake.Cancel());
    std::string error;
    auto script = engine::ParseInputScript(R"({"events": [
        {"frame": 0, "stick": "leftStick", "x": 1, "y": 0},
        {"frame": 0, "pad": "buttonEast", "down": true},
        {"frame": 2, "pad": "buttonEast", "unplug": true},
        {"frame": 3, "key": "p", "down": true},
        {"frame": 3, "key": "downArrow", "down": true}]})",
                                           "unplug.json", {}, kDt, error);
    ASSERT_TRUE(script) << error;
    app::DeviceSink sink;
    engine::ScriptPlayer player(*script, sink);
    auto actions = control.Player();
    int pauses = 0;
    actions.Pause().performed.Add(
        engine::InputAction::Handler::Lambda([&](const InputContext&) { ++pauses; }));
    // Each frame is fed before it runs, so the engine sees that frame's events. Frame 1 has none:
    // the stick and button stay held across it, and ParryStart must still come only once.
    for (int f = 0; f < 2; ++f) {
        player.Feed(f, f * kDt);
        Frame();
    }
    EXPECT_GT(actions.Move().ReadVector2().x, 0.9f);
    EXPECT_EQ(fake.Take(), (Strings{"ParryStart"}));
    // The script never centres the stick or lets the button up, so the zero movement and the
    // single ParryCancel below can come only from the unplug at frame 2.
    player.Feed(2, 2 * kDt);
    Frame();
    EXPECT_FALSE(input.Gamepad().Connected());
    EXPECT_EQ(actions.Move().ReadVector2(), Vec2{});
    EXPECT_EQ(fake.Take(), (Strings{"ParryCancel"}));
    // Both keys go down after the pad has gone. P must reach the pause handler once, and the down
    // arrow must read as (0, -1), since up is positive.
    player.Feed(3, 3 * kDt);
    Frame();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(control.UI().Navigate().ReadVector2(), Vec2(0, -1));
}
