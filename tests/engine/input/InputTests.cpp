/*
 * Drives the input system through its virtual devices and checks the phases and values that come
 * out at its actions. The fixture tests load one shared JSON description, set device controls
 * directly, and run a frame; actions take up device changes in that frame, so the order of device
 * calls and frames is what most tests are about. PhaseLog turns the callbacks into strings, which
 * lets one comparison cover phase, value and order together. Disabling an asset is the exception
 * to the frame rule: it cancels inside the call. One test goes in from SDL's event queue instead,
 * with a real Platform and window, and the last covers rumble, which goes out to the pad rather
 * than in.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// The tests count frames, not seconds, so what matters here is only that each frame has the same
// short length.
constexpr float kDt = 1.0f / 120.0f;

// One map "Test" with an action of each type and the binding forms the engine reads.
const char* kSet = R"({
  "version": 1, "name": "TestControls",
  "maps": [{
    "name": "Test", "id": "m1",
    "actions": [
      {"name": "Move", "id": "a1", "type": "value", "expectedControl": "Vector2", "initialStateCheck": true},
      {"name": "Fire", "id": "a2", "type": "button"},
      {"name": "Aim", "id": "a3", "type": "value", "expectedControl": "Vector2"},
      {"name": "Point", "id": "a4", "type": "passThrough", "expectedControl": "Vector2", "initialStateCheck": true},
      {"name": "Tap", "id": "a5", "type": "passThrough", "expectedControl": "Button"},
      {"name": "Submit", "id": "a6", "type": "button"},
      {"name": "Menu", "id": "a7", "type": "button"}
    ],
    "bindings": [
      {"id": "b1", "path": "<Gamepad>/leftStick", "groups": ";Gamepad", "action": "Move"},
      {"id": "b2", "name": "WASD", "path": "Dpad", "action": "Move", "composite": true},
      {"id": "b3", "name": "left", "path": "<Keyboard>/a", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
      {"id": "b4", "name": "right", "path": "<Keyboard>/d", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
      {"id": "b5", "path": "<XRController>/{Primary2DAxis}", "groups": "XR", "action": "Move"},
      {"id": "b6", "path": "<Keyboard>/j", "groups": ";Keyboard&Mouse", "action": "Fire"},
      {"id": "b7", "path": "<Gamepad>/buttonWest", "groups": ";Gamepad", "action": "Fire"},
      {"id": "b8", "path": "<Gamepad>/leftTrigger", "action": "Fire"},
      {"id": "b9", "name": "Keys", "path": "2DVector", "action": "Aim", "composite": true},
      {"id": "b10", "name": "up", "path": "<Keyboard>/upArrow", "action": "Aim", "part": true},
      {"id": "b11", "name": "right", "path": "<Keyboard>/rightArrow", "action": "Aim", "part": true},
      {"id": "b12", "name": "right", "path": "<Gamepad>/dpad/right", "action": "Aim", "part": true},
      {"id": "b13", "path": "<Mouse>/position", "action": "Point"},
      {"id": "b14", "path": "<Pen>/position", "action": "Point"},
      {"id": "b15", "path": "<Touchscreen>/touch*/position", "groups": "Touch", "action": "Point"},
      {"id": "b16", "path": "<Touchscreen>/touch*/press", "action": "Tap"},
      {"id": "b17", "path": "*/{Submit}", "action": "Submit"},
      {"id": "b18", "path": "<Gamepad>/dpad/up", "action": "Menu"},
      {"id": "b19", "path": "<Mouse>/leftButton", "action": "Fire"},
      {"id": "b20", "path": "<Joystick>/trigger", "action": "Fire"}
    ]
  }],
  "controlSchemes": [
    {"name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse", "devices": [{"path": "<Keyboard>"}, {"path": "<Mouse>"}]},
    {"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>"}]}
  ]
})";

// Records every phase an action reports, as "Started(1,0)".
struct PhaseLog {
    // Grows until Take() empties it, so one list can serve a whole test.
    std::vector<std::string> entries;
    // The handler holds this log's address, so a PhaseLog must not be copied or moved once it
    // listens: the action would go on writing to the first one.
    void Listen(InputAction& a) {
        // One handler serves all three events; the phase inside the context, not the event it was
        // added to, decides the text.
        auto record = InputAction::Handler::Lambda([this](const InputAction::CallbackContext& c) {
            // The g format drops trailing zeros, so a pressed button reads "Started(1,0)" and not
            // "Started(1.000000,0.000000)". Buttons carry their value in x and leave y at 0.
            entries.push_back(std::string(InputActionPhaseName(c.phase)) + "(" +
                              fmt::format("{:g},{:g}", c.value.x, c.value.y) + ")");
        });
        a.started.Add(record);
        a.performed.Add(record);
        a.canceled.Add(record);
    }
    // Hands over the entries and leaves the list empty, so each expectation sees only what was
    // reported since the one before. A forgotten Take() makes the next comparison fail with old
    // entries.
    std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

// Gives each test a fresh engine and a fresh, enabled copy of kSet. The order of the members
// matters: the engine is built before InputSystem::Get() is asked for its system, and the asset is
// destroyed before the engine.
class Input : public testing::Test {
protected:
    // The log is cleared before the asset is read, not after, so a test that expects an empty log
    // also covers warnings given while kSet loads.
    void SetUp() override {
        Log::ClearCaptured();
        set = InputActionAsset::FromJson(kSet);
        set->Enable();
    }
    // The true asks for a throw when the name is unknown, so a misspelt action ends the test there
    // and the pointer is not null when it is dereferenced.
    InputAction& Action(const char* name) { return *set->FindAction(name, true); }
    void Frame() { engine.RunFrame(kDt); }

    TestEngine engine;
    std::unique_ptr<InputActionAsset> set;
    InputSystem& input = InputSystem::Get();
};

using Strings = std::vector<std::string>;

}  // namespace

// Move binds only the left and right parts of its Dpad composite. So "w" alone reads (0,0), "s"
// with "d" reads (1,0), and "a" with "d" gives -1 + 1 = 0.
TEST_F(Input, KeyboardCompositeSumsOppositePartsToZero) {
    struct Case {
        std::vector<const char*> keys;
        Vec2 move;
    };
    const Case cases[] = {
        {{"a"}, {-1, 0}}, {{"d"}, {1, 0}}, {{"a", "d"}, {0, 0}}, {{"w"}, {0, 0}}, {{"s", "d"}, {1, 0}},
    };
    for (const Case& c : cases) {
        for (const char* k : c.keys) input.Keyboard().SetKey(k, true);
        Frame();
        EXPECT_EQ(Action("Move").ReadVector2(), c.move) << c.keys.size() << " keys from " << c.keys[0];
        // Each case must start from rest, as the devices keep their state from one loop to the
        // next. The frame after the release also shows that the value returns to zero.
        input.Keyboard().ReleaseAll();
        Frame();
        EXPECT_EQ(Action("Move").ReadVector2(), Vec2{});
    }
    // A 2DVector reads its up part; a part bound twice follows the stronger control.
    input.Keyboard().SetKey("upArrow", true);
    input.Keyboard().SetKey("rightArrow", true);
    input.Gamepad().SetButton("dpad/right", true);
    Frame();
    // Two controls on the right part give x = 1, not 2, and the diagonal stays (1,1) instead of
    // being shortened to length 1.
    EXPECT_EQ(Action("Aim").ReadVector2(), (Vec2{1, 1}));
}

// Fire is bound to several devices but has one press state: it starts when the first control goes
// down and cancels when the last one is up.
TEST_F(Input, ButtonStartsAndPerformsOnPressCancelsOnRelease) {
    PhaseLog log;
    log.Listen(Action("Fire"));
    input.Keyboard().SetKey("j", true);
    Frame();
    EXPECT_EQ(log.Take(), (Strings{"Started(1,0)", "Performed(1,0)"}));
    Frame();
    EXPECT_TRUE(log.Take().empty());  // holding is no new press
    // Both changes fall before the same frame, so at every frame some control of Fire is held and
    // the action sees no gap. A frame between the key's release and the pad's press would cancel
    // Fire and start it again.
    input.Gamepad().SetButton("buttonWest", true);
    input.Keyboard().SetKey("j", false);
    Frame();
    EXPECT_TRUE(log.Take().empty());  // still held, by the pad now
    input.Gamepad().SetButton("buttonWest", false);
    Frame();
    EXPECT_EQ(log.Take(), (Strings{"Canceled(0,0)"}));
    // Canceled is only reported on the way; between presses the action rests in Waiting.
    EXPECT_EQ(Action("Fire").phase(), InputActionPhase::Waiting);
}

// A press that begins and ends between two frames still starts and performs in the next frame and
// cancels in the one after, whatever device it is on; one held across a frame lets go at once.
TEST_F(Input, APressBetweenTwoFramesIsSeenInOrder) {
    PhaseLog log;
    log.Listen(Action("Fire"));
    // Every control here is bound to Fire, so one log and one set of expectations fit all the
    // rows.
    struct Case {
        const char* control;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"key", [&](bool d) { input.Keyboard().SetKey("j", d); }},
        {"mouse button", [&](bool d) { input.Mouse().SetButton("leftButton", d); }},
        {"pad button", [&](bool d) { input.Gamepad().SetButton("buttonWest", d); }},
        {"pad trigger", [&](bool d) { input.Gamepad().SetTrigger("leftTrigger", d ? 1.0f : 0.0f); }},
        {"joystick trigger", [&](bool d) { input.Joystick().SetButton("trigger", d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // No frame runs between these two calls, so the device itself has to remember the press;
        // reading its final state alone would show nothing.
        c.set(true);
        c.set(false);
        Frame();
        EXPECT_EQ(log.Take(), (Strings{"Started(1,0)", "Performed(1,0)"}));
        // The remembered release comes out one frame late, so Started and Canceled do not share a
        // frame.
        Frame();
        EXPECT_EQ(log.Take(), (Strings{"Canceled(0,0)"}));

        // Let go and pressed again before the frame that would let it go: held on, one press.
        c.set(true);
        c.set(false);
        Frame();
        // The release is still waiting to be shown when the control goes down again. The new press
        // overtakes it, so the log holds one start and no cancel between the two frames.
        c.set(true);
        Frame();
        EXPECT_EQ(log.Take(), (Strings{"Started(1,0)", "Performed(1,0)"}));
        // This time the press has already been seen across a frame, so the release needs no delay
        // and the very next frame cancels.
        c.set(false);
        Frame();
        EXPECT_EQ(log.Take(), (Strings{"Canceled(0,0)"}));
    }
}

// What is consumed reads as at rest until it is let go; the next press counts again.
TEST_F(Input, ConsumedInputIsNotSeenUntilLetGo) {
    PhaseLog fire, tap, move;
    fire.Listen(Action("Fire"));
    tap.Listen(Action("Tap"));
    move.Listen(Action("Move"));
    input.Keyboard().SetKey("j", true);  // held since an earlier frame
    Frame();
    EXPECT_EQ(fire.Take().size(), 2u);
    input.Mouse().SetButton("leftButton", true);  // pressed in this frame
    input.Gamepad().SetStick("leftStick", 1, 0);
    input.Touchscreen().Touch(0, TouchPhase::Began, 30, 40);
    input.Touchscreen().Touch(1, TouchPhase::Began, 50, 60);
    input.Touchscreen().Touch(1, TouchPhase::Ended, 50, 60);
    // Called after the device changes and before the frame that would report them, so those
    // presses are swallowed before any action hears of them.
    input.ConsumeHeld();
    Frame();
    // Fire was in progress through the key, so it must end with one cancel. The mouse press on the
    // same action was consumed too and adds no new start.
    EXPECT_EQ(fire.Take(), (Strings{"Canceled(0,0)"}));  // the held key's press ends
    EXPECT_TRUE(tap.Take().empty());
    EXPECT_TRUE(move.Take().empty());
    EXPECT_TRUE(input.Touchscreen().ActiveTouches().empty());
    EXPECT_FALSE(input.Keyboard().IsDown("j"));
    // Moving a consumed finger does not bring it back; only lifting it and touching again does.
    input.Touchscreen().Touch(0, TouchPhase::Moved, 35, 40);
    Frame();
    EXPECT_TRUE(input.Touchscreen().ActiveTouches().empty());
    EXPECT_TRUE(fire.Take().empty());

    // Let go, then pressed anew: seen.
    input.Keyboard().SetKey("j", false);
    input.Mouse().SetButton("leftButton", false);
    input.Gamepad().SetStick("leftStick", 0, 0);
    input.Touchscreen().Touch(0, TouchPhase::Ended, 35, 40);
    // This frame lets the releases be seen before the same controls go down again. Nothing is
    // canceled here, because the consumed input had already read as at rest.
    Frame();
    EXPECT_TRUE(fire.Take().empty());
    input.Mouse().SetButton("leftButton", true);
    input.Gamepad().SetStick("leftStick", 1, 0);
    input.Touchscreen().Touch(0, TouchPhase::Began, 30, 40);
    Frame();
    EXPECT_EQ(fire.Take().size(), 2u);
    // Tap is a pass-through action, so a touch gives it a single Performed with no Started, while
    // Fire and Move each report two phases.
    EXPECT_EQ(tap.Take(), (Strings{"Performed(1,0)"}));
    EXPECT_EQ(move.Take().size(), 2u);
}

// The device a press last began on: a key, a button, a stick leaving rest, a finger; holding,
// letting go, a stick inside its dead zone and the second virtual pad do not count.
TEST_F(Input, TheLastUsedDeviceIsTheOneAPressBeganOn) {
    // The empty string stands for no device used yet, which callers have to expect at start-up.
    EXPECT_EQ(input.LastUsedLayout(), "");
    // One change to a device and the layout expected after the next frame.
    struct Step {
        std::function<void()> act;
        const char* layout;
    };
    const Step steps[] = {
        {[&] { input.Keyboard().SetKey("j", true); }, "Keyboard"},
        {[&] { input.Gamepad().SetStick("leftStick", 0.05f, 0); }, "Keyboard"},  // within the dead zone
        {[&] { input.Gamepad().SetStick("leftStick", 0.8f, 0); }, "Gamepad"},
        {[&] { input.Keyboard().SetKey("j", false); }, "Gamepad"},
        {[&] { input.Mouse().SetButton("leftButton", true); }, "Mouse"},
        {[&] { input.SecondGamepad().SetButton("buttonSouth", true); }, "Mouse"},
        {[&] { input.Touchscreen().Touch(0, TouchPhase::Began, 1, 1); }, "Touchscreen"},
        {[&] { input.Joystick().SetButton("trigger", true); }, "Joystick"},
    };
    // The steps build on each other and are not undone: the stick is still at 0.8 when the mouse
    // button goes down, so the mouse must win although the pad stays pushed.
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        Frame();
        EXPECT_EQ(input.LastUsedLayout(), steps[i].layout) << "step " << i;
    }
}

// Move has a stick and a key composite. Whichever is pushed further decides the value, and handing
// over from one to the other is a change of value, not a new start.
TEST_F(Input, ValueActionFollowsTheMostActuatedControl) {
    PhaseLog log;
    log.Listen(Action("Move"));
    input.Gamepad().SetStick("leftStick", 0.6f, -0.4f);
    Frame();
    // The expected value comes from the engine's own function, so the two comparisons below are
    // what check the rescaling itself; the later equality only shows that the action uses it.
    Vec2 stick = GamepadDevice::ApplyDeadZone({0.6f, -0.4f});
    EXPECT_GT(stick.x, 0.6f);  // rescaled past the dead zone, on both axes
    EXPECT_LT(stick.y, -0.4f);
    EXPECT_EQ(Action("Move").ReadVector2(), stick);
    EXPECT_EQ(log.Take().size(), 2u);  // started, performed

    // The raw stick has length sqrt(0.36 + 0.16), about 0.72, against the key's 1. The stick is
    // not let go, yet none of its value is mixed in.
    input.Keyboard().SetKey("a", true);  // (-1, 0) is stronger than the stick
    Frame();
    EXPECT_EQ(Action("Move").ReadVector2(), (Vec2{-1, 0}));
    EXPECT_EQ(log.Take(), (Strings{"Performed(-1,0)"}));
    Frame();
    EXPECT_TRUE(log.Take().empty());  // no change, no call

    input.Keyboard().SetKey("a", false);
    // Length about 0.11. Both controls come to rest in the same frame, so the action goes straight
    // to Canceled without first falling back to the stick's old value.
    input.Gamepad().SetStick("leftStick", 0.1f, 0.05f);  // inside the dead zone: rest
    Frame();
    EXPECT_EQ(log.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(Action("Move").ReadVector2(), Vec2{});
}

// Move has initialStateCheck set in kSet and Fire does not, which is why the two behave
// differently when the map is enabled with both keys still down.
TEST_F(Input, DisablingCancelsAndReadsZeroAndEnablingChecksInitialState) {
    PhaseLog move, fire;
    move.Listen(Action("Move"));
    fire.Listen(Action("Fire"));
    input.Keyboard().SetKey("d", true);
    input.Keyboard().SetKey("j", true);
    Frame();
    move.Take();
    fire.Take();

    // The cancels are expected before any frame has run: Disable() raises them itself, so
    // listeners are never left believing a control is held.
    set->Disable();
    EXPECT_EQ(move.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(fire.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(Action("Move").ReadVector2(), Vec2{});
    EXPECT_FALSE(set->enabled());
    Frame();
    EXPECT_TRUE(move.Take().empty());

    // "Move" checks its initial state: the held key starts it again; the held button waits.
    set->FindActionMap("Test")->Enable();
    Frame();
    EXPECT_EQ(move.Take(), (Strings{"Started(1,0)", "Performed(1,0)"}));
    EXPECT_TRUE(fire.Take().empty());
    // Fire needs to see its key up before it can see it go down. The release adds no cancel to the
    // log, since Fire had not started again.
    input.Keyboard().SetKey("j", false);
    Frame();
    input.Keyboard().SetKey("j", true);
    Frame();
    EXPECT_EQ(fire.Take(), (Strings{"Started(1,0)", "Performed(1,0)"}));
}

// The groups in kSet are written with a leading semicolon, as in ";Gamepad", and the mask still
// matches them by the bare name. A binding with no group matches no mask.
TEST_F(Input, BindingMaskKeepsOnlyItsGroup) {
    set->bindingMask(InputBinding::MaskByGroup("Gamepad"));
    input.Keyboard().SetKey("d", true);
    input.Gamepad().SetTrigger("leftTrigger", 1);  // its binding has no group
    Frame();
    EXPECT_EQ(Action("Move").ReadVector2(), Vec2{});
    EXPECT_FALSE(Action("Fire").IsPressed());
    input.Gamepad().SetButton("buttonWest", true);
    Frame();
    EXPECT_TRUE(Action("Fire").IsPressed());

    // The key and the trigger have been held all along, so lifting the mask is enough for them to
    // count in the next frame. The pad button is released so that only the trigger can hold Fire.
    set->bindingMask(std::nullopt);
    input.Gamepad().SetButton("buttonWest", false);
    Frame();
    EXPECT_EQ(Action("Move").ReadVector2(), (Vec2{1, 0}));
    EXPECT_TRUE(Action("Fire").IsPressed());  // the group-less trigger binding counts again

    InputAction* found = nullptr;
    // The result is a position in the map's binding list, starting at 0, with composites and their
    // parts counted as entries: "b15" is the fifteenth, so 14.
    EXPECT_EQ(set->FindBinding(InputBinding::MaskByGroup("Touch"), found), 14);
    EXPECT_EQ(found, &Action("Point"));
    // Schemes are found by exact, case-sensitive name, and -1 means there is none.
    EXPECT_EQ(set->FindControlSchemeIndex("Gamepad"), 1);
    EXPECT_EQ(set->FindControlSchemeIndex("gamepad"), -1);
}

TEST_F(Input, GamepadControlsAndPullingItOutCancels) {
    PhaseLog fire, move, menu;
    fire.Listen(Action("Fire"));
    move.Listen(Action("Move"));
    menu.Listen(Action("Menu"));
    // The trigger is analog while Fire is a button: 0.4 falls short of the press point and 0.6 is
    // past it.
    input.Gamepad().SetTrigger("leftTrigger", 0.4f);
    Frame();
    EXPECT_TRUE(fire.Take().empty());  // short of half travel
    input.Gamepad().SetTrigger("leftTrigger", 0.6f);
    input.Gamepad().SetStick("leftStick", 0, 1);
    input.Gamepad().SetButton("dpad/up", true);
    Frame();
    EXPECT_EQ(fire.Take().size(), 2u);
    EXPECT_EQ(menu.Take().size(), 2u);
    EXPECT_EQ(Action("Move").ReadVector2(), (Vec2{0, 1}));
    move.Take();
    // Plug() was not called; setting controls on the virtual pad was enough to make it count as
    // connected.
    EXPECT_EQ(input.GamepadCount(), 1);

    // The test lets go of nothing itself. Losing the device has to bring its controls to rest, or
    // the actions would stay pressed with no way to end.
    input.Gamepad().Unplug();
    Frame();
    EXPECT_EQ(fire.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(menu.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(move.Take(), (Strings{"Canceled(0,0)"}));
    EXPECT_EQ(Action("Move").ReadVector2(), Vec2{});
    EXPECT_EQ(input.GamepadCount(), 0);
}

TEST_F(Input, UsagesAndTouchWildcards) {
    PhaseLog submit, point, tap;
    submit.Listen(Action("Submit"));
    point.Listen(Action("Point"));
    tap.Listen(Action("Tap"));
    input.Keyboard().SetKey("enter", true);
    Frame();
    EXPECT_EQ(submit.Take().size(), 2u);
    input.Keyboard().SetKey("enter", false);
    input.Gamepad().SetButton("buttonSouth", true);  // the pad's submit takes over: no new press
    Frame();
    EXPECT_TRUE(submit.Take().empty());
    input.Gamepad().SetButton("buttonSouth", false);
    Frame();
    EXPECT_EQ(submit.Take(), (Strings{"Canceled(0,0)"}));

    // Finger 3 is used rather than 0 to show that the wildcard is not tied to the first finger.
    input.Touchscreen().Touch(3, TouchPhase::Began, 100, 200);
    Frame();
    EXPECT_EQ(point.Take(), (Strings{"Performed(100,200)"}));
    EXPECT_EQ(tap.Take(), (Strings{"Performed(1,0)"}));
    Frame();
    EXPECT_TRUE(point.Take().empty());  // pass-through: only changes perform
    input.Mouse().SetPosition(5, 6);    // a pass-through follows the control that changed last
    Frame();
    EXPECT_EQ(point.Take(), (Strings{"Performed(5,6)"}));
    input.Touchscreen().Touch(3, TouchPhase::Moved, 110, 200);
    Frame();
    EXPECT_EQ(point.Take(), (Strings{"Performed(110,200)"}));
    // The finger lifts where it was, so Point has nothing to report. Tap reports the release as
    // Performed(0,0), because a pass-through action performs on each change and is not canceled by
    // a release.
    input.Touchscreen().Touch(3, TouchPhase::Ended, 110, 200);
    Frame();
    EXPECT_EQ(tap.Take(), (Strings{"Performed(0,0)"}));
    EXPECT_TRUE(Log::Captured().empty());  // the pen and XR bindings resolve to nothing, quietly
}

// A finger shows Began for one frame, then Moved or Stationary, then Ended or Canceled for one
// last frame before it leaves the list.
TEST_F(Input, TouchPhasesAcrossFrames) {
    auto& touch = input.Touchscreen();
    auto phases = [&] {
        std::vector<std::pair<int, TouchPhase>> out;
        for (auto& t : touch.ActiveTouches()) out.emplace_back(t.finger, t.phase);
        return out;
    };
    using P = std::vector<std::pair<int, TouchPhase>>;
    touch.Touch(0, TouchPhase::Began, 10, 10);
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Began}}));
    touch.Touch(1, TouchPhase::Began, 50, 50);
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}, {1, TouchPhase::Began}}));
    touch.Touch(0, TouchPhase::Moved, 12, 10);
    // A canceled finger is still listed in the next frame, so a reader can react to it, and is
    // gone in the one after.
    touch.Touch(1, TouchPhase::Canceled, 50, 50);
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Moved}, {1, TouchPhase::Canceled}}));
    EXPECT_EQ(touch.ActiveTouches()[0].position, (Vec2{12, 10}));
    // The start position stays where the finger first touched while the position follows it, so a
    // drag can be measured from the two.
    EXPECT_EQ(touch.ActiveTouches()[0].startPosition, (Vec2{10, 10}));
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}}));

    // A tap between two frames still shows its beginning, then its end.
    touch.Touch(2, TouchPhase::Began, 5, 5);
    touch.Touch(2, TouchPhase::Ended, 5, 5);
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}, {2, TouchPhase::Began}}));
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}, {2, TouchPhase::Ended}}));
    Frame();
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}}));

    // Fingers are numbered 0 to 9, so 10 is the first one refused. The call returns false and
    // warns but does not throw.
    EXPECT_FALSE(touch.Touch(10, TouchPhase::Began, 0, 0));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Touchscreen: finger 10 out of 0..9 or phase None"));
}

// Each text has one fault, so the reason found is the one meant. The last row shows that unknown
// fields are refused and not skipped.
TEST_F(Input, MalformedDescriptionsFailWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"version": 2})", "not of version 1"},
        {R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "hold"}]}]})",
         "unknown type 'hold'"},
        {R"({"version": 1, "maps": [{"name": "M", "bindings": [{"path": "<Keyboard>/a", "action": "Nope"}]}]})",
         "unknown action 'Nope'"},
        {R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "value"}],
            "bindings": [{"name": "left", "path": "<Keyboard>/a", "action": "A", "part": true}]}]})",
         "part without a composite"},
        {R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "value"}],
            "bindings": [{"name": "W", "path": "Dpad", "action": "A", "composite": true},
                         {"name": "forward", "path": "<Keyboard>/w", "action": "A", "part": true}]}]})",
         "not up, down, left or right"},
        {R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "value"}],
            "bindings": [{"name": "W", "path": "Axis1D", "action": "A", "composite": true}]}]})",
         "unknown composite kind"},
        {R"({"version": 1, "maps": [{"name": "M", "bindings": [{"path": "Keyboard/a"}]}]})",
         "not of the form"},
        {R"({"version": 1, "maps": [{"name": "M", "id": "x", "actions": [{"name": "A", "id": "x", "type": "button"}]}]})",
         "repeats the id 'x'"},
        {R"({"version": 1, "maps": [{"name": "M"}, {"name": "M"}]})", "map 'M' appears twice"},
        {R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "button", "interactions": "hold"}]}]})",
         "unknown field 'interactions'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // TryFromJson returns null and fills in the error; FromJson is the form used for text that
        // is expected to load. Only part of the message is compared, so its surrounding words may
        // change.
        EXPECT_EQ(InputActionAsset::TryFromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // This local asset hides the fixture's member of the same name. An unknown name gives null
    // unless the second argument asks for a throw, and an action can be found by name, by
    // "map/action" or by id.
    auto set = InputActionAsset::FromJson(kSet);
    EXPECT_THROW(set->FindAction("Jump", true), InputActionError);
    EXPECT_EQ(set->FindAction("Jump"), nullptr);
    EXPECT_EQ(set->FindAction("Test/Fire"), set->FindAction("a2"));
    EXPECT_THROW(set->FindActionMap("UI", true), InputActionError);

    // A path of the right form that names no such control does not fail the load. It is only
    // warned about, already while loading, with no frame run and no action enabled.
    Log::ClearCaptured();
    auto typo = InputActionAsset::FromJson(
        R"({"version": 1, "maps": [{"name": "M", "actions": [{"name": "A", "type": "button"}],
            "bindings": [{"path": "<Gamepad>/buttonWset", "action": "A"}]}]})");
    EXPECT_TRUE(Log::Contains(LogLevel::Warning,
                              "input binding '<Gamepad>/buttonWset' names no control of a Gamepad"));
}

// SDL's finger events, normalised to the window, become touches in the pixels drawn; fingers on
// another window stay out, and a lost focus cancels the fingers held.
TEST(InputSdl, FingersOfTheWindowArriveInItsPixels) {
    TestEngine engine;
    RunOptions options;
    options.width = 640;
    options.height = 360;
    auto* platform = engine.Install(SystemSlot::Platform, std::make_unique<Platform>(options));
    std::string error;
    ASSERT_TRUE(platform->OpenWindow(error)) << error;  // SDL_VIDEODRIVER=dummy in tests
    auto& input = InputSystem::Get();
    input.ConnectPlatform(*platform);
    // Puts an event in SDL's queue, where it waits until the next engine frame. The coordinates
    // run from 0 to 1 across the window.
    auto finger = [&](Uint32 type, SDL_FingerID id, Uint32 window, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.windowID = window;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    Uint32 own = SDL_GetWindowID(platform->Window());
    finger(SDL_FINGERDOWN, 5, own, 0.5f, 0.25f);
    // A window id that is not this window's own.
    finger(SDL_FINGERDOWN, 6, own + 100, 0.1f, 0.1f);
    engine.RunFrame(kDt);
    // A reference to the device's own list, so the checks after later frames read its new contents
    // without asking again.
    const auto& touches = input.Touchscreen().ActiveTouches();
    ASSERT_EQ(touches.size(), 1u);
    // SDL's finger id 5 becomes finger 0: SDL's ids are mapped to the device's own small numbers.
    EXPECT_EQ(touches[0].finger, 0);
    // In a window of 640 by 360 pixels this is (320, 90).
    EXPECT_EQ(touches[0].position, (Vec2{platform->PixelWidth() * 0.5f, platform->PixelHeight() * 0.25f}));
    finger(SDL_FINGERMOTION, 5, own, 1.0f, 1.0f);
    finger(SDL_FINGERUP, 6, own + 100, 0.1f, 0.1f);
    engine.RunFrame(kDt);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(touches[0].position, (Vec2{float(platform->PixelWidth()), float(platform->PixelHeight())}));
    EXPECT_EQ(platform->PixelWidth(), 640);  // no high-DPI scaling on the dummy display

    // Losing the focus lets every finger go, as canceled; SDL's late lift of one changes nothing.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = own;
    SDL_PushEvent(&focus);
    engine.RunFrame(kDt);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Canceled);
    // The finger was already let go by the lost focus, so this late lift must not bring it back or
    // report a second end.
    finger(SDL_FINGERUP, 5, own, 1.0f, 1.0f);
    engine.RunFrame(kDt);
    EXPECT_TRUE(touches.empty());
}

TEST_F(Input, OnlyAConnectedPadWithMotorsRumbles) {
    GamepadDevice& pad = input.Gamepad();
    // The result is the number of pads that took the rumble, so 0 covers both no pad and a pad
    // without motors.
    EXPECT_EQ(input.RumbleGamepads(0.5f, 0.5f, 0.2f), 0);  // unplugged
    pad.Plug();
    EXPECT_EQ(input.RumbleGamepads(0.5f, 0.5f, 0.2f), 0);  // no motors
    EXPECT_EQ(pad.LastRumble().count, 0);
    pad.SetHasRumble(true);
    // 2 is held to 1 and -1 to 0, so a bad strength still rumbles within range instead of being
    // refused.
    EXPECT_EQ(input.RumbleGamepads(2, -1, 0.2f), 1);
    EXPECT_FLOAT_EQ(pad.LastRumble().low, 1);  // strengths are held to 0..1
    EXPECT_FLOAT_EQ(pad.LastRumble().high, 0);
    EXPECT_FLOAT_EQ(pad.LastRumble().seconds, 0.2f);
    EXPECT_TRUE(pad.Rumble(std::nanf(""), 0.5f, std::nanf("")));
    EXPECT_FLOAT_EQ(pad.LastRumble().low, 0);  // what is no number is no travel and no time
    EXPECT_FLOAT_EQ(pad.LastRumble().seconds, 0);
    // Two accepted rumbles: the one held to range and the one with NaN in it. The refused ones
    // before were not counted.
    EXPECT_EQ(pad.LastRumble().count, 2);
    pad.Unplug();
    EXPECT_FALSE(pad.Rumble(1, 1, 1));
}
