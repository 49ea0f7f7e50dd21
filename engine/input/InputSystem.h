#pragma once
// The input system: the devices, and the evaluation of every enabled action once per frame in step 1
// (after the platform has pumped SDL's events), where action listeners are called.
//
// With a window it reads SDL: keyboard, mouse, touch, game controllers (SDL's controller database
// supplies the mappings) and plain joysticks, plugged in and pulled out at any time. Headless it
// reads only the virtual devices. Either way tests and input scripts drive the same devices:
//
//   auto& input = engine::InputSystem::Get();      // the current engine's (InstallSystems makes it)
//   input.Keyboard().SetKey("d", true);            // key names as bindings spell them
//   input.Mouse().SetButton("leftButton", true);   // also SetPosition(x, y), Scroll(dx, dy)
//   input.Gamepad().SetButton("buttonWest", true); // the virtual pad; driving it plugs it in
//   input.Gamepad().SetStick("leftStick", 0.6f, -0.4f);  // raw, y up; the dead zone applies on read
//   input.Gamepad().SetTrigger("leftTrigger", 0.7f);
//   input.Gamepad().Unplug();                      // what it held is canceled in the next frame
//   input.Joystick().SetStick(x, y);               // the virtual plain joystick
//   input.Touchscreen().Touch(0, engine::TouchPhase::Began, x, y);  // pixels, top-left origin
//
// Device changes take effect in the next frame's evaluation. A press that begins and ends between two
// frames is still seen: it reads as down in the next frame and as let go in the one after (touches
// queue their phases the same way), so its action starts, performs and cancels in that order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Actions.h"
#include "engine/input/Devices.h"

union SDL_Event;

namespace engine {

class Platform;

class InputSystem : public System {
public:
    InputSystem();
    ~InputSystem() override;

    // The current engine's input system (installed by engine::InstallSystems, reading SDL when the
    // engine's platform has a window).
    static InputSystem& Get();
    // The current engine's input system, or null; never makes one.
    static InputSystem* Find();

    KeyboardDevice& Keyboard() { return keyboard_; }
    MouseDevice& Mouse() { return mouse_; }
    TouchscreenDevice& Touchscreen() { return touchscreen_; }
    GamepadDevice& Gamepad() { return virtualGamepad_; }
    // A second virtual pad, for a player of the game's own (a demo's bot) whose presses must be told
    // apart from those of scripts on the first one.
    GamepadDevice& SecondGamepad() { return secondGamepad_; }
    JoystickDevice& Joystick() { return virtualJoystick_; }
    // Every connected device: keyboard, mouse, touch screen, then the gamepads and joysticks.
    std::vector<InputDevice*> Devices();
    int GamepadCount();
    // The layout ("Keyboard", "Gamepad", "Touchscreen" ...) of the device a press last began on, the
    // second virtual pad left out; empty before any. Menus draw their focus for keys and pads.
    const std::string& LastUsedLayout() const { return lastUsedLayout_; }
    // Everything held or pressed now, on every device, reads as at rest until it is let go: neither
    // actions nor widgets see it. (The press that woke a demo must not act as well.)
    void ConsumeHeld();
    // Every connected gamepad with motors rumbles briefly (low- and high-frequency strength 0..1);
    // pads without motors are left alone. Returns how many rumbled.
    int RumbleGamepads(float low, float high, float seconds);

    // Starts reading SDL through the platform's event pump (done by Get when there is a window).
    void ConnectPlatform(Platform& platform);
    // Told of every real touch after its finger number is assigned (recordings use it).
    void SetTouchObserver(std::function<void(int finger, TouchPhase phase, float x, float y)> observer) {
        touchObserver_ = std::move(observer);
    }
    // Binding names of SDL's controller and mouse buttons; null for buttons without one.
    static const char* SdlPadButtonName(int button);
    static const char* SdlMouseButtonName(int button);

    void OnPlatformEvents() override;
    void OnShutdown() override;

    // The strongest reading of a control over the connected devices; false when none has it.
    bool ReadControl(const std::string& layout, bool anyLayout, const std::string& control,
                     const std::vector<std::string>* layouts, Vec2& out, std::string& source);

private:
    friend class InputActionMap;
    void Track(InputActionMap* map);
    void Untrack(InputActionMap* map);
    void Evaluate();

    // SDL's events into the devices, by family.
    void HandleSdlEvent(const SDL_Event& event);
    void HandleKeyboardAndMouse(const SDL_Event& event);
    void HandleTouch(const SDL_Event& event);
    void CancelFingers();  // every finger SDL holds, as canceled
    void HandleGamepad(const SDL_Event& event);
    void HandleJoystick(const SDL_Event& event);

    struct SdlPad;
    struct SdlStick;

    std::function<void(int, TouchPhase, float, float)> touchObserver_;
    KeyboardDevice keyboard_;
    MouseDevice mouse_;
    TouchscreenDevice touchscreen_;
    GamepadDevice virtualGamepad_{"Virtual Gamepad"};
    GamepadDevice secondGamepad_{"Second Virtual Gamepad"};
    JoystickDevice virtualJoystick_{"Virtual Joystick"};
    std::vector<std::unique_ptr<SdlPad>> sdlPads_;
    std::vector<std::unique_ptr<SdlStick>> sdlSticks_;
    // SDL's fingers (by touch device and finger id) and the numbers they were given.
    struct SdlFinger {
        long long device, id;
        int number;
        Vec2 position;
    };
    std::vector<SdlFinger> fingers_;

    std::string lastUsedLayout_;
    std::vector<InputActionMap*> maps_;  // entries are nulled while evaluating, compacted after
    bool evaluating_ = false;
    Platform* platform_ = nullptr;
    int platformHandler_ = 0;
    bool sdlControllers_ = false;
};

}  // namespace engine
