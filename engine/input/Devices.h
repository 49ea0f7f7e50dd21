#pragma once
// Input devices. Each one is both what SDL writes into and the virtual twin that tests and input
// scripts drive; both paths go through the same setters.
//
// Controls are named as action bindings spell them (`<Gamepad>/leftStick/up` reads control
// "leftStick/up" of every connected gamepad). A control reads as a Vec2: buttons and axes put their
// value in x (buttons 0 or 1), sticks and positions use both components, y pointing up for sticks.
// Mouse positions are in window points, touch positions in the pixels drawn (the same on most
// screens, more pixels than points on high-DPI ones); origin at the top left, y down.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class InputDevice {
public:
    InputDevice(std::string layout, std::string name) : layout_(std::move(layout)), name_(std::move(name)) {}
    virtual ~InputDevice() = default;

    // The kind a binding names in angle brackets: "Keyboard", "Mouse", "Gamepad", "Joystick", "Touchscreen".
    const std::string& Layout() const { return layout_; }
    const std::string& Name() const { return name_; }
    bool Connected() const { return connected_; }

    // Reads one control (or usage such as "{Submit}"); false when the device has no such control.
    virtual bool Read(std::string_view control, Vec2& out) const = 0;

protected:
    bool connected_ = true;

private:
    std::string layout_, name_;
};

// Keys are named by their place on a US layout: "a".."z", "0".."9", "space", "enter", "tab",
// "escape", "backspace", "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
// "leftArrow", "rightArrow", "upArrow", "downArrow", "f1".."f12", "numpad0".."numpad9",
// "numpadEnter", "minus", "equals", "leftBracket", "rightBracket", "semicolon", "quote",
// "backquote", "comma", "period", "slash", "backslash", "capsLock", "insert", "delete", "home",
// "end", "pageUp", "pageDown". Usages: "{Submit}" (enter keys), "{Cancel}" (escape).
class KeyboardDevice : public InputDevice {
public:
    KeyboardDevice();
    // False (with a warning) for a name that is no key.
    bool SetKey(std::string_view key, bool down);
    bool IsDown(std::string_view key) const;
    void ReleaseAll();
    bool Read(std::string_view control, Vec2& out) const override;

    static bool IsKeyName(std::string_view key);
    // The key name for an SDL scancode (empty when the key has no name here).
    static std::string_view NameOfScancode(int scancode);

private:
    std::vector<bool> down_;
};

// Buttons "leftButton", "rightButton", "middleButton", "forwardButton", "backButton"; "position"
// (pixels), "delta" and "scroll" (this frame's movement and wheel travel, in wheel steps).
class MouseDevice : public InputDevice {
public:
    MouseDevice();
    bool SetButton(std::string_view button, bool down);
    static bool IsButtonName(std::string_view button);
    void SetPosition(float x, float y);
    void Scroll(float dx, float dy);  // adds to this frame's scroll
    Vec2 Position() const { return position_; }
    bool Read(std::string_view control, Vec2& out) const override;

    void BeginFrame();  // moves what arrived since the last frame into this frame's delta and scroll

private:
    std::array<bool, 5> buttons_{};
    Vec2 position_, pendingDelta_, pendingScroll_, delta_, scroll_;
};

// Buttons "buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder",
// "rightShoulder", "start", "select", "leftStickPress", "rightStickPress"; "dpad" (a Vec2) with
// "dpad/up", "dpad/down", "dpad/left", "dpad/right"; "leftTrigger" and "rightTrigger" (pressed
// past half travel); "leftStick" and "rightStick" (radial dead zone 0.125..0.925, rescaled to
// 0..1) with "/up", "/down", "/left", "/right", "/x", "/y". Usages: "{Submit}" = buttonSouth,
// "{Cancel}" = buttonEast.
class GamepadDevice : public InputDevice {
public:
    explicit GamepadDevice(std::string name = "Gamepad");
    // The setters of an unplugged pad plug it back in: driving a pad is what connects it.
    // Also "leftTrigger" / "rightTrigger" (full or no travel) and "dpad/up" ...
    bool SetButton(std::string_view button, bool down);
    bool SetStick(std::string_view stick, float x, float y);  // raw position, y up, each axis -1..1
    bool SetTrigger(std::string_view trigger, float travel);  // raw travel 0..1
    static bool IsButtonName(std::string_view button);        // buttons, dpad directions and triggers
    static bool IsStickName(std::string_view stick);
    void Plug();
    void Unplug();  // everything held is let go at once
    bool Read(std::string_view control, Vec2& out) const override;

    static constexpr float kDeadZoneMin = 0.125f;
    static constexpr float kDeadZoneMax = 0.925f;
    static Vec2 ApplyDeadZone(Vec2 raw);

private:
    void Reset();
    std::array<bool, 14> buttons_{};
    Vec2 leftStick_, rightStick_;
    float leftTrigger_ = 0, rightTrigger_ = 0;
};

// A joystick without a game-controller mapping: "stick" (dead zone as a gamepad stick) with
// "stick/up", "/down", "/left", "/right", "/x", "/y"; "trigger" (its first button).
class JoystickDevice : public InputDevice {
public:
    explicit JoystickDevice(std::string name = "Joystick");
    bool SetStick(float x, float y);  // raw, y up; plugs an unplugged joystick in
    bool SetButton(std::string_view button, bool down);
    void Plug();
    void Unplug();
    bool Read(std::string_view control, Vec2& out) const override;

private:
    Vec2 stick_;
    bool trigger_ = false;
};

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger = 0;
    TouchPhase phase = TouchPhase::None;
    Vec2 position;  // pixels
    Vec2 startPosition;
};

// Active touches with finger number, phase and position. A touch reads Began in the frame it went
// down, then Moved or Stationary, and Ended or Canceled in one last frame before it leaves the list.
// Positions are in the pixels the picture is drawn in (the UI canvas's screen pixels), origin at
// the top left, y down: the window's finger events arrive normalised and are scaled to those.
// Controls: "touch0".."touch9" (by finger number), "touch*" (the first active touch) and
// "primaryTouch", each with "/position" and "/press"; "position" and "press" are the primary's.
class TouchscreenDevice : public InputDevice {
public:
    static constexpr int kMaxFingers = 10;
    TouchscreenDevice();
    // Phases by their script names: "began", "moved", "stationary", "ended", "canceled".
    static bool PhaseFromName(std::string_view name, TouchPhase& out);
    static const char* PhaseName(TouchPhase phase);  // "" for None

    // Code that reads the active touches itself (on-screen buttons) switches this on; the list is
    // kept either way, for the pointer router and bindings. A mouse never stands in for a finger.
    void EnableExtendedTracking() { extendedTracking_ = true; }
    bool ExtendedTracking() const { return extendedTracking_; }

    // Queues a touch report; it shows in the next frame's list. Began starts finger 0..9, Moved and
    // Stationary update it, Ended and Canceled finish it; reports for a finger that is not down are
    // dropped, and Began for one that is down moves it. False (with a warning) for a finger out of
    // range or the phase None.
    bool Touch(int finger, TouchPhase phase, float x, float y);
    const std::vector<engine::Touch>& ActiveTouches() const { return touches_; }
    bool Read(std::string_view control, Vec2& out) const override;

    void BeginFrame();  // ages last frame's touches, then applies the reports queued since

private:
    struct Report {
        int finger;
        TouchPhase phase;
        Vec2 position;
    };
    const engine::Touch* FindFinger(int finger) const;
    std::vector<engine::Touch> touches_;
    std::vector<Report> pending_;
    bool extendedTracking_ = false;
};

}  // namespace engine
