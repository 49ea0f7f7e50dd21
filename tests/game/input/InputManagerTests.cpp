/*
 * Drives virtual keys, sticks, touches and SDL events into the engine's input system and checks
 * what comes out at the game's end: action values, phases, handler calls and log text. Most tests
 * set a device state, run one frame so that the actions take it in, and then read the result;
 * without that frame an action still shows its earlier state. Handlers reach the actions either
 * through the manager, by action name, or through a callback object registered on the wrapper. The
 * last test swaps the simulated devices for a real platform fed by SDL.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "game/Scripts/Manager/InputManager.h"
#include "game/Scripts/Manager/MobileInputBridge.h"
#include "game/Settings/InputControl/PlayerInputControl.h"
#include "support/GameTestEngine.h"

using namespace game;
using engine::Vec2;

namespace {

// The step of every frame run here. The checks count frames, not elapsed time, so one call to
// Frame is one round of input processing.
constexpr float kDt = 1.0f / 120.0f;

// Stands in for the player: handlers bound to its methods, as the player binds its own.
class FakePlayer {
public:
    // Filled in call order, so a comparison checks the sequence and the number of calls as well as
    // which handler ran.
    std::vector<std::string> calls;
    void LightAttack(const InputContext&) { calls.push_back("LightAttack"); }
    void ParryStart(const InputContext&) { calls.push_back("ParryStart"); }
    void ParryCancel(const InputContext&) { calls.push_back("ParryCancel"); }
    void Jump(const InputContext&) { calls.push_back("Jump"); }
    void DisablePlayerInputControl() { calls.push_back("Disable"); }

    using H = InputManager::Handler;
    // Each call builds a new handler from the same object and method. A test that adds
    // fake.Light() and later removes fake.Light() therefore passes two separate objects, and
    // removal has to match them by what they are bound to.
    H Light() { return H::Bind(this, &FakePlayer::LightAttack); }
    H Start() { return H::Bind(this, &FakePlayer::ParryStart); }
    H Cancel() { return H::Bind(this, &FakePlayer::ParryCancel); }
    H JumpH() { return H::Bind(this, &FakePlayer::Jump); }
    // Hands over the calls and leaves the list empty, so each check sees only what happened since
    // the previous Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// Counts the handler calls per phase of one interface method.
class Recorder : public IPlayerActions {
public:
    // One entry per callback, named after its phase. A handler registered twice would show up as a
    // repeated phase name.
    std::vector<std::string> moves;
    // Shared by the nine actions besides Move. It stays 0 as long as Move's input reaches no other
    // method of the interface.
    int others = 0;
    void OnMove(const InputContext& c) override { moves.push_back(engine::InputActionPhaseName(c.phase)); }
    void OnLightAttack(const InputContext&) override { ++others; }
    void OnHeavyAttack(const InputContext&) override { ++others; }
    void OnParry(const InputContext&) override { ++others; }
    void OnDodge(const InputContext&) override { ++others; }
    void OnJump(const InputContext&) override { ++others; }
    void OnRun(const InputContext&) override { ++others; }
    void OnSwitchMeleeWeapon(const InputContext&) override { ++others; }
    void OnMedicine(const InputContext&) override { ++others; }
    void OnPause(const InputContext&) override { ++others; }
};

// Adds up the started, performed and canceled lists of the actions the wrapper iterates over. One
// callback object gives 10 actions x 3 phases = 30, and 0 means that no handler is left in any
// phase, not just in the one a test happens to trigger.
size_t HandlerCount(PlayerInputControl& control) {
    size_t n = 0;
    for (engine::InputAction* a : control)
        n += a->started.Count() + a->performed.Count() + a->canceled.Count();
    return n;
}

// Gives each test its own engine and direct access to the manager and the devices. The wrapper is
// not created here, because some tests need to see how the manager behaves before it exists.
class Input : public testing::Test {
protected:
    // Runs after the members are built, so messages logged while the engine started are dropped
    // too. Tests that expect an empty log, or exactly one message, depend on it.
    void SetUp() override { engine::Log::ClearCaptured(); }
    void Frame() { engine.RunFrame(kDt); }
    // Creates the wrapper through the manager, as the game's own entry point does, and returns it
    // still disabled. A test that expects input to arrive must call Enable itself.
    PlayerInputControl& Control() {
        manager.InitInputControl();
        return *manager.inputControl;
    }

    // Must stay above the two references: members are initialised in declaration order, and both
    // references are looked up when the fixture is built, by which time the engine has to exist.
    GameTestEngine engine;
    InputManager& manager = InputManager::Instance();
    engine::InputSystem& input = engine::InputSystem::Get();
};

using Strings = std::vector<std::string>;

}  // namespace

// Pins the whole control set to tables: bindings, actions, maps, ids and schemes. Row i is
// compared with binding i, so moving a binding fails the test even if its content is unchanged.
TEST_F(Input, ControlSetHoldsTheGameBindingsInStoredOrder) {
    struct Row {
        const char* action;
        const char* path;
        const char* kind;  // "-", "head <name>" or "part <name>"
        // Compared as raw text. The leading semicolon belongs to the stored value, so ";Gamepad"
        // and "Gamepad" count as different.
        const char* groups;
    };
    // A head row opens a composite and the part rows after it belong to it. Under Move, the WASD
    // head has only left and right parts, two keys each, so no key gives Move a vertical value.
    // Navigate has three composites, told apart by the name in the head row.
    const Row expected[] = {
        {"Move", "<Gamepad>/leftStick", "-", ";Gamepad"},
        {"Move", "Dpad", "head WASD", ""},
        {"Move", "<Keyboard>/a", "part left", ";Keyboard&Mouse"},
        {"Move", "<Keyboard>/leftArrow", "part left", ";Keyboard&Mouse"},
        {"Move", "<Keyboard>/d", "part right", ";Keyboard&Mouse"},
        {"Move", "<Keyboard>/rightArrow", "part right", ";Keyboard&Mouse"},
        {"Move", "<XRController>/{Primary2DAxis}", "-", "XR"},
        {"Move", "<Joystick>/stick", "-", "Joystick"},
        {"LightAttack", "<Keyboard>/j", "-", ";Keyboard&Mouse"},
        {"LightAttack", "<Gamepad>/buttonWest", "-", ";Gamepad"},
        {"LightAttack", "<Mouse>/leftButton", "-", ";Keyboard&Mouse"},
        {"HeavyAttack", "<Keyboard>/k", "-", ";Keyboard&Mouse"},
        {"HeavyAttack", "<Gamepad>/buttonNorth", "-", ";Gamepad"},
        {"HeavyAttack", "<Mouse>/rightButton", "-", ";Keyboard&Mouse"},
        {"Parry", "<Keyboard>/s", "-", ";Keyboard&Mouse"},
        {"Parry", "<Gamepad>/buttonEast", "-", ";Gamepad"},
        {"Dodge", "<Keyboard>/space", "-", ";Keyboard&Mouse"},
        {"Dodge", "<Gamepad>/rightShoulder", "-", ";Gamepad"},
        {"Jump", "<Keyboard>/w", "-", ";Keyboard&Mouse"},
        {"Jump", "<Gamepad>/buttonSouth", "-", ""},
        {"Run", "<Gamepad>/leftShoulder", "-", ";Gamepad"},
        {"SwitchMeleeWeapon", "<Keyboard>/e", "-", ";Keyboard&Mouse"},
        {"SwitchMeleeWeapon", "<Gamepad>/leftTrigger", "-", ";Gamepad"},
        {"Medicine", "<Keyboard>/r", "-", ";Keyboard&Mouse"},
        {"Medicine", "<Gamepad>/dpad/up", "-", ";Gamepad"},
        {"Pause", "<Keyboard>/p", "-", ";Keyboard&Mouse"},
        {"Pause", "<Keyboard>/escape", "-", ";Keyboard&Mouse"},
        {"Pause", "<Gamepad>/start", "-", ";Gamepad"},
        {"Navigate", "2DVector", "head Gamepad", ""},
        {"Navigate", "<Gamepad>/leftStick/up", "part up", ";Gamepad"},
        {"Navigate", "<Gamepad>/rightStick/up", "part up", ";Gamepad"},
        {"Navigate", "<Gamepad>/leftStick/down", "part down", ";Gamepad"},
        {"Navigate", "<Gamepad>/rightStick/down", "part down", ";Gamepad"},
        {"Navigate", "<Gamepad>/leftStick/left", "part left", ";Gamepad"},
        {"Navigate", "<Gamepad>/rightStick/left", "part left", ";Gamepad"},
        {"Navigate", "<Gamepad>/leftStick/right", "part right", ";Gamepad"},
        {"Navigate", "<Gamepad>/rightStick/right", "part right", ";Gamepad"},
        {"Navigate", "<Gamepad>/dpad", "-", ";Gamepad"},
        {"Navigate", "2DVector", "head Joystick", ""},
        {"Navigate", "<Joystick>/stick/up", "part up", "Joystick"},
        {"Navigate", "<Joystick>/stick/down", "part down", "Joystick"},
        {"Navigate", "<Joystick>/stick/left", "part left", "Joystick"},
        {"Navigate", "<Joystick>/stick/right", "part right", "Joystick"},
        {"Navigate", "2DVector", "head Keyboard", ""},
        {"Navigate", "<Keyboard>/w", "part up", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/upArrow", "part up", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/s", "part down", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/downArrow", "part down", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/a", "part left", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/leftArrow", "part left", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/d", "part right", "Keyboard&Mouse"},
        {"Navigate", "<Keyboard>/rightArrow", "part right", "Keyboard&Mouse"},
        {"Submit", "*/{Submit}", "-", "Keyboard&Mouse;Gamepad;Touch;Joystick;XR"},
        {"Cancel", "*/{Cancel}", "-", "Keyboard&Mouse;Gamepad;Touch;Joystick;XR"},
        {"Point", "<Mouse>/position", "-", "Keyboard&Mouse"},
        {"Point", "<Pen>/position", "-", "Keyboard&Mouse"},
        {"Point", "<Touchscreen>/touch*/position", "-", "Touch"},
        {"Click", "<Mouse>/leftButton", "-", ";Keyboard&Mouse"},
        {"Click", "<Pen>/tip", "-", ";Keyboard&Mouse"},
        {"Click", "<Touchscreen>/touch*/press", "-", "Touch"},
        {"Click", "<XRController>/trigger", "-", "XR"},
        {"ScrollWheel", "<Mouse>/scroll", "-", ";Keyboard&Mouse"},
        {"MiddleClick", "<Mouse>/middleButton", "-", ";Keyboard&Mouse"},
        {"RightClick", "<Mouse>/rightButton", "-", ";Keyboard&Mouse"},
        {"TrackedDevicePosition", "<XRController>/devicePosition", "-", "XR"},
        {"TrackedDeviceOrientation", "<XRController>/deviceRotation", "-", "XR"},
    };
    PlayerInputControl& control = Control();
    auto bindings = control.bindings();
    // Has to stop the test on a mismatch, since the loop below indexes the table with the position
    // of the binding and would run past its end if there were more bindings than rows.
    ASSERT_EQ(bindings.size(), std::size(expected));
    // Collects the ids of bindings, actions and both maps. A duplicate collapses into one entry,
    // so the final size falls short of the number of ids put in.
    std::set<std::string> ids;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const engine::InputBinding& b = *bindings[i];
        // Folds the two composite flags and the name into one word to match the table: "head
        // WASD", "part left", or "-" for a plain binding, whose name is left out.
        std::string kind = b.isComposite ? "head " + b.name : b.isPartOfComposite ? "part " + b.name : "-";
        EXPECT_EQ(b.action, expected[i].action) << i;
        EXPECT_EQ(b.path, expected[i].path) << i;
        EXPECT_EQ(kind, expected[i].kind) << i;
        EXPECT_EQ(b.groups, expected[i].groups) << i;
        ids.insert(b.id);
    }

    struct ActionRow {
        const char* name;
        engine::InputActionType type;
        const char* expectedControl;
        bool initialStateCheck;
    };
    using T = engine::InputActionType;
    const ActionRow actions[] = {
        {"Move", T::Value, "Vector2", true},
        {"LightAttack", T::Button, "", false},
        {"HeavyAttack", T::Button, "", false},
        {"Parry", T::Button, "", false},
        {"Dodge", T::Button, "", false},
        {"Jump", T::Button, "", false},
        {"Run", T::Button, "", false},
        {"SwitchMeleeWeapon", T::Button, "", false},
        {"Medicine", T::Button, "", false},
        {"Pause", T::Button, "", false},
        {"Navigate", T::PassThrough, "Vector2", false},
        {"Submit", T::Button, "Button", false},
        {"Cancel", T::Button, "Button", false},
        {"Point", T::PassThrough, "Vector2", true},
        {"Click", T::PassThrough, "Button", true},
        {"ScrollWheel", T::PassThrough, "Vector2", false},
        {"MiddleClick", T::PassThrough, "Button", false},
        {"RightClick", T::PassThrough, "Button", false},
        {"TrackedDevicePosition", T::PassThrough, "Vector3", false},
        {"TrackedDeviceOrientation", T::PassThrough, "Quaternion", false},
    };
    ASSERT_EQ(control.asset->Actions().size(), std::size(actions));
    for (size_t i = 0; i < std::size(actions); ++i) {
        const engine::InputAction& a = *control.asset->Actions()[i];
        // The actions are listed map by map: indexes 0 to 9, Move to Pause, are in "Player", and
        // Navigate at index 10 starts "UI". An action added to the player map moves this limit.
        EXPECT_EQ(a.Map().Name(), i < 10 ? "Player" : "UI");
        EXPECT_EQ(a.Name(), actions[i].name);
        EXPECT_EQ(a.Type(), actions[i].type) << a.Name();
        EXPECT_EQ(a.ExpectedControlType(), actions[i].expectedControl) << a.Name();
        EXPECT_EQ(a.InitialStateCheck(), actions[i].initialStateCheck) << a.Name();
        EXPECT_FALSE(a.enabled());  // the wrapper starts disabled
        ids.insert(a.Id());
    }
    ids.insert(control.m_Player->Id());
    ids.insert(control.m_UI->Id());
    EXPECT_EQ(ids.size(), bindings.size() + std::size(actions) + 2);  // every id unique
    // A single missing id would still be a unique entry and pass the size check above, so the
    // empty string is looked for separately.
    EXPECT_EQ(ids.count(""), 0u);

    Strings schemes;
    // Flattens each scheme to name|group|devices, with "?" after an optional device. The expected
    // strings contain no "?", so every listed device must be a required one.
    for (auto& s : control.controlSchemes()) {
        std::string devices;
        for (auto& d : s.devices) devices += d.path + (d.optional ? "?" : "");
        schemes.push_back(s.name + "|" + s.bindingGroup + "|" + devices);
    }
    EXPECT_EQ(schemes,
              (Strings{"Keyboard&Mouse|Keyboard&Mouse|<Keyboard><Mouse>", "Gamepad|Gamepad|<Gamepad>",
                       "Touch|Touch|<Touchscreen>", "Joystick|Joystick|<Joystick>", "XR|XR|<XRController>"}));
    EXPECT_TRUE(engine::Log::Captured().empty());  // XR and pen paths resolve to nothing, quietly
}

TEST_F(Input, MoveFromKeysAndStickAndWJumps) {
    PlayerInputControl& control = Control();
    control.Enable();
    auto player = control.Player();
    struct Case {
        std::vector<const char*> keys;
        Vec2 move;
    };
    // Opposite keys add up to zero, -1 + 1 = 0, even when one is a letter and the other an arrow.
    // W and S are in the list to show that they leave Move at rest, though both are bound to other
    // actions.
    const Case cases[] = {
        {{"a", "d"}, {0, 0}},         {{"a"}, {-1, 0}}, {{"rightArrow"}, {1, 0}},
        {{"leftArrow", "d"}, {0, 0}}, {{"w"}, {0, 0}},  {{"s"}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (const char* k : c.keys) input.Keyboard().SetKey(k, true);
        Frame();
        EXPECT_EQ(player.Move().ReadVector2(), c.move) << c.keys[0] << " +" << c.keys.size() - 1;
        // The release needs a frame of its own; otherwise keys of this case could still count in
        // the next one.
        input.Keyboard().ReleaseAll();
        Frame();
    }

    FakePlayer fake;
    manager.AddPlayerInputListener("Jump", fake.JumpH());
    input.Keyboard().SetKey("w", true);
    Frame();
    EXPECT_EQ(fake.Take(), (Strings{"Jump"}));
    EXPECT_EQ(player.Move().phase(), engine::InputActionPhase::Waiting);  // W never moves
    input.Keyboard().SetKey("w", false);

    input.Gamepad().SetStick("leftStick", 0.5f, 0.7f);
    Frame();
    Vec2 move = player.Move().ReadVector2();
    // The raw stick has a length of about 0.86. The dead zone works on the length and not on each
    // axis, so y / x stays at 0.7 / 0.5 = 1.4 while both parts grow, which is why x ends above its
    // raw 0.5.
    EXPECT_EQ(move, engine::GamepadDevice::ApplyDeadZone({0.5f, 0.7f}));
    EXPECT_NEAR(move.y / move.x, 0.7f / 0.5f, 1e-5f);  // analogue on both axes, direction kept
    EXPECT_GT(move.x, 0.5f);

    // Pulling the pad out while the stick is held returns "Move" to rest.
    input.Gamepad().Unplug();
    Frame();
    EXPECT_EQ(player.Move().ReadVector2(), Vec2{});
    EXPECT_EQ(player.Move().phase(), engine::InputActionPhase::Waiting);
}

TEST_F(Input, SchemeLookupsAreCached) {
    PlayerInputControl& control = Control();
    // -1 means that the scheme has not been looked up yet. The first accessor call stores its
    // position in the scheme list, here 1, and from then on the stored number alone decides the
    // result: forcing it to 4 makes the gamepad accessor return the XR scheme.
    EXPECT_EQ(control.m_GamepadSchemeIndex, -1);
    EXPECT_EQ(control.GamepadScheme().name, "Gamepad");
    EXPECT_EQ(control.m_GamepadSchemeIndex, 1);
    // Later calls take the cached position without looking the name up again.
    control.m_GamepadSchemeIndex = 4;
    EXPECT_EQ(control.GamepadScheme().name, "XR");
    // Pairs each accessor with its own cache field through member pointers, so one loop can cover
    // them all. The check for -1 before each call also shows that the accessors used earlier did
    // not fill another scheme's cache.
    struct Case {
        const engine::InputControlScheme& (PlayerInputControl::*accessor)();
        int PlayerInputControl::*cache;
        int index;
    };
    const Case cases[] = {
        {&PlayerInputControl::KeyboardMouseScheme, &PlayerInputControl::m_KeyboardMouseSchemeIndex, 0},
        {&PlayerInputControl::TouchScheme, &PlayerInputControl::m_TouchSchemeIndex, 2},
        {&PlayerInputControl::JoystickScheme, &PlayerInputControl::m_JoystickSchemeIndex, 3},
        {&PlayerInputControl::XRScheme, &PlayerInputControl::m_XRSchemeIndex, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(control.*c.cache, -1);
        (control.*c.accessor)();
        EXPECT_EQ(control.*c.cache, c.index);
    }
}

TEST_F(Input, HandlerObjectsRegisterOnceAndSetCallbacksNullLeavesNone) {
    PlayerInputControl& control = Control();
    control.Enable();
    auto player = control.Player();
    Recorder a, b;
    player.AddCallbacks(&a);
    player.AddCallbacks(&a);  // already there
    player.AddCallbacks(nullptr);
    EXPECT_EQ(control.m_PlayerActionsCallbackInterfaces, (std::vector<IPlayerActions*>{&a}));
    EXPECT_EQ(HandlerCount(control), 30u);  // ten actions, three phases

    // One press and release, a frame each, takes Move through its three phases once. Had the
    // second AddCallbacks registered the same object again, each phase would be listed twice.
    input.Keyboard().SetKey("d", true);
    Frame();
    input.Keyboard().SetKey("d", false);
    Frame();
    EXPECT_EQ(a.moves, (Strings{"Started", "Performed", "Canceled"}));
    EXPECT_EQ(a.others, 0);

    // Replaces the registered objects instead of adding to them: the count stays at 30, where a
    // plain addition would give 60.
    player.SetCallbacks(&b);
    EXPECT_EQ(control.m_PlayerActionsCallbackInterfaces, (std::vector<IPlayerActions*>{&b}));
    EXPECT_EQ(HandlerCount(control), 30u);
    player.RemoveCallbacks(&a);  // not in the list: nothing
    EXPECT_EQ(HandlerCount(control), 30u);
    // Null clears the list and detaches everything, unlike AddCallbacks(nullptr) above, which
    // changes nothing.
    player.SetCallbacks(nullptr);
    EXPECT_TRUE(control.m_PlayerActionsCallbackInterfaces.empty());
    EXPECT_EQ(HandlerCount(control), 0u);
}

TEST_F(Input, ParryRunsOnPressAndItsCancelVariantOnRelease) {
    PlayerInputControl& control = Control();
    control.Enable();
    FakePlayer fake;
    // Press and release are separate registrations under the same action name: this call reacts to
    // the press, the Cancel variant to the release. Each has its own removal call as well.
    manager.AddPlayerInputListener("Parry", fake.Start());
    manager.AddPlayerInputListenerCancel("Parry", fake.Cancel());
    manager.AddPlayerInputListener("LightAttack", fake.Light());

    input.Keyboard().SetKey("s", true);
    Frame();
    EXPECT_EQ(fake.Take(), (Strings{"ParryStart"}));
    // The key is still down in this second frame. Handlers run on the change and not for as long
    // as a key is held, so no further call may appear.
    Frame();
    EXPECT_TRUE(fake.Take().empty());
    input.Keyboard().SetKey("s", false);
    Frame();
    EXPECT_EQ(fake.Take(), (Strings{"ParryCancel"}));

    // Every press calls once, from the pad as from the keys.
    for (int i = 0; i < 2; ++i) {
        input.Gamepad().SetButton("buttonWest", true);
        Frame();
        // Without a frame in which the button is up, the second press would not be a new one and
        // only one call would be recorded.
        input.Gamepad().SetButton("buttonWest", false);
        Frame();
    }
    EXPECT_EQ(fake.Take(), (Strings{"LightAttack", "LightAttack"}));

    // Removing builds the same pair again.
    manager.RemovePlayerInputListener("Parry", fake.Start());
    manager.RemovePlayerInputListenerCancel("Parry", fake.Cancel());
    manager.RemovePlayerInputListener("LightAttack", fake.Light());
    EXPECT_EQ(HandlerCount(control), 0u);
    input.Keyboard().SetKey("s", true);
    Frame();
    input.Keyboard().SetKey("s", false);
    Frame();
    EXPECT_TRUE(fake.Take().empty());
}

// Move and Run are real actions, but the manager does not accept listeners for them, and it takes
// Jump for the press but not for the release. The wrapper is created first, so a missing wrapper
// cannot be the reason that nothing is attached.
TEST_F(Input, NamesOutsideTheTableDoNothingAndWriteNothing) {
    PlayerInputControl& control = Control();
    FakePlayer fake;
    manager.AddPlayerInputListener("Move", fake.JumpH());
    manager.AddPlayerInputListener("Run", fake.JumpH());
    manager.AddPlayerInputListener("jump", fake.JumpH());  // names are case-sensitive
    manager.AddPlayerInputListenerCancel("Jump", fake.JumpH());
    manager.RemovePlayerInputListener("Run", fake.JumpH());
    manager.RemovePlayerInputListener("Jump", fake.JumpH());  // never attached
    manager.RemovePlayerInputListenerCancel("Jump", fake.JumpH());
    EXPECT_EQ(HandlerCount(control), 0u);
    EXPECT_TRUE(engine::Log::Captured().empty());
}

TEST_F(Input, ListenerMisuseIsReported) {
    FakePlayer fake;
    manager.AddPlayerInputListener("Jump", fake.JumpH());  // before InitInputControl
    EXPECT_TRUE(
        engine::Log::Contains(engine::LogLevel::Info, "AddPlayerInputListener: inputControl is null"));
    manager.AddPlayerInputListenerCancel("Parry", fake.Cancel());
    manager.RemovePlayerInputListener("Jump", fake.JumpH());
    // Three calls were made without a wrapper and only the first one logs. Since the count is
    // exact, a new message in the cancel or removal path would fail here.
    EXPECT_EQ(engine::Log::Captured().size(), 1u);  // the rest is silent without a wrapper

    PlayerInputControl& control = Control();
    EXPECT_EQ(HandlerCount(control), 0u);  // nothing was kept from before
    struct Case {
        std::string name;
        // False passes a default-constructed handler. Each row has just one bad argument, so the
        // warning can be traced to that argument.
        bool handler;
        const char* warning;
    };
    const Case cases[] = {
        {"", true, "AddPlayerInputListener: string inputActionName is null or empty"},
        {"Jump", false, "AddPlayerInputListener: System.Action inputAction is null"},
        {"", true, "RemovePlayerInputListener: string inputActionName is null or empty"},
        {"Jump", false, "RemovePlayerInputListener: System.Action inputAction is null"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        engine::Log::ClearCaptured();
        InputManager::Handler h = cases[i].handler ? fake.JumpH() : InputManager::Handler{};
        // The first two rows go to the add call and the other two to the removal call, so the
        // order of the table matters.
        if (i < 2)
            manager.AddPlayerInputListener(cases[i].name, h);
        else
            manager.RemovePlayerInputListener(cases[i].name, h);
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, cases[i].warning)) << cases[i].warning;
    }
    EXPECT_EQ(HandlerCount(control), 0u);
}

TEST_F(Input, MoveInputAddsTheTouchBridge) {
    // Starts from a value that no input gives, which shows that ReadMoveInput overwrites its
    // argument with zero even when there is no wrapper.
    Vec2 dir{9, 9};
    manager.ReadMoveInput(dir);
    EXPECT_EQ(dir, Vec2{});  // no wrapper yet
    Control().Enable();
    input.Keyboard().SetKey("d", true);
    Frame();
    manager.ReadMoveInput(dir);
    EXPECT_EQ(dir, manager.inputControl->Player().Move().ReadVector2());
    EXPECT_EQ(dir, (Vec2{1, 0}));

    auto* bridge = engine.CreateNode("OperatePanel")->AddComponent<MobileInputBridge>();
    // D is still held, so the keyboard part stays at 1 and the bridge adds another 1. Callers can
    // therefore get a vector longer than 1 and must not rely on unit length.
    bridge->currentMove = {1, 0};
    manager.ReadMoveInput(dir);
    EXPECT_EQ(dir, (Vec2{2, 0}));  // not clamped
}

TEST_F(Input, TeardownTellsEveryOwnerInOrderAtQuit) {
    // The callbacks refer to these locals, so the quit has to happen inside the test body while
    // they are alive. The list being empty afterwards means they are not kept for a later
    // teardown.
    FakePlayer first, second;
    manager.AddDisablePlayerInputControlEventListener(
        engine::Callback<void()>::Bind(&first, &FakePlayer::DisablePlayerInputControl));
    manager.AddDisablePlayerInputControlEventListener(
        engine::Callback<void()>::Lambda([&] { second.calls.push_back("second"); }));
    manager.AddDisablePlayerInputControlEventListener(
        engine::Callback<void()>::Lambda([&] { first.calls.push_back("again"); }));
    engine.NotifyQuit();
    EXPECT_EQ(first.Take(), (Strings{"Disable", "again"}));
    EXPECT_EQ(second.Take(), (Strings{"second"}));
    EXPECT_TRUE(manager.disableInputEvent.empty());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, "[Singleton] InputManager 已自动清理/重置。"));
    // After the quit, Instance() returns a different object, so a reference to the manager taken
    // earlier no longer names the current one.
    EXPECT_NE(&InputManager::Instance(), &manager);
}

// The real SDL path, headless: SDL's own virtual joystick attached as a game controller.
TEST(InputSdl, VirtualControllerDrivesTheActionsThroughSdlEvents) {
    // The dummy window never has the focus, and SDL drops pad events of unfocused windows.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Built here instead of through the fixture, because the hint above has to be set before SDL's
    // joystick support starts and this engine needs a real platform installed.
    GameTestEngine engine;
    engine::RunOptions options;
    auto* platform =
        engine.Install(engine::SystemSlot::Platform, std::make_unique<engine::Platform>(options));
    std::string error;
    ASSERT_TRUE(platform->OpenWindow(error)) << error;  // SDL_VIDEODRIVER=dummy in tests
    auto& input = engine::InputSystem::Get();
    input.ConnectPlatform(*platform);
    InputManager& manager = InputManager::Instance();
    manager.InitInputControl();
    manager.inputControl->Enable();
    FakePlayer fake;
    manager.AddPlayerInputListener("LightAttack", fake.Light());

    SDL_VirtualJoystickDesc desc;
    // Clears the optional fields so that SDL sees only what is set below. The version must be
    // filled in as well, because SDL checks it when the device is attached.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Using the full controller ranges lets the SDL_CONTROLLER_* constants serve directly as axis
    // and button numbers of the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "ShaQi Test Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    // Attaching returns a device index, while the calls that set buttons and axes need an open
    // joystick, so the test keeps a handle of its own.
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    // The new pad is announced through SDL's event queue, so the input system counts it only after
    // a frame has handled those events.
    engine.RunFrame(kDt);
    EXPECT_EQ(input.GamepadCount(), 1);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);  // west
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 26000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -13000);  // SDL's y points down
    engine.RunFrame(kDt);
    EXPECT_EQ(fake.Take(), (Strings{"LightAttack"}));
    auto& move = manager.inputControl->Player().Move();
    // Full deflection is 32767, so the axes become about 0.793 and 0.397 before the dead zone. The
    // y value is positive although -13000 was sent, since up is positive in the game.
    Vec2 expected = engine::GamepadDevice::ApplyDeadZone({26000 / 32767.0f, 13000 / 32767.0f});
    EXPECT_NEAR(move.ReadVector2().x, expected.x, 1e-5f);
    EXPECT_NEAR(move.ReadVector2().y, expected.y, 1e-5f);

    // Pulled out with the stick held and the button down: both return to rest.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    engine.RunFrame(kDt);
    EXPECT_EQ(input.GamepadCount(), 0);
    EXPECT_EQ(move.ReadVector2(), Vec2{});
    EXPECT_EQ(move.phase(), engine::InputActionPhase::Waiting);
    EXPECT_FALSE(manager.inputControl->Player().LightAttack().IsPressed());

    // Keys by their scancode, and fingers in window pixels, arrive the same way.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    SDL_PushEvent(&finger);
    engine.RunFrame(kDt);
    EXPECT_EQ(move.ReadVector2(), (Vec2{-1, 0}));
    ASSERT_EQ(input.Touchscreen().ActiveTouches().size(), 1u);
    const engine::Touch& touch = input.Touchscreen().ActiveTouches()[0];
    // SDL's finger id 77 does not come through: the first finger down is numbered 0.
    EXPECT_EQ(touch.finger, 0);
    EXPECT_EQ(touch.phase, engine::TouchPhase::Began);
    // SDL gives finger positions as fractions of the window, so 0.25 and 0.5 become a quarter of
    // the width and half of the height in pixels.
    EXPECT_EQ(touch.position, (Vec2{options.width * 0.25f, options.height * 0.5f}));
}
