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
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The buttons of a device as frames read them. A press is seen by at least one frame: a button
// that goes down and up again between two frames reads down in the next one and is let go in the
// frame after (the order started, performed, canceled survives however short the press). A
// consumed button reads up until it is really let go.
class ButtonLatch {
public:
    explicit ButtonLatch(size_t count) : slots_(count) {}
    bool Set(size_t i, bool down);  // true when this begins a press
    bool Down(size_t i) const { return slots_[i].down && !slots_[i].consumed; }
    bool AnyDown() const;
    void BeginFrame();  // lets go of the presses the last frame saw, and marks the rest as seen
    void ReleaseAll();
    void Consume();  // every button down now reads up until it is let go

private:
    struct Slot {
        bool down = false;      // as the device reports it to its readers
        bool unseen = false;    // went down after the last frame began
        bool letGo = false;     // released before a frame saw it: goes up in the frame after
        bool consumed = false;  // held through a Consume: reads up
    };
    std::vector<Slot> slots_;
};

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
    // Called once a frame before anything reads it (see ButtonLatch).
    virtual void BeginFrame() {}
    // Whatever is held or pressed now reads as at rest until it is let go (input that woke a demo
    // must not act as well).
    virtual void Consume() {}
    // Whether a press began on it (a key, a button, a stick leaving rest, a finger) since the last
    // call: what a person uses now.
    bool PressedSinceLastLook() { return std::exchange(looked_, presses_) != presses_; }

protected:
    bool connected_ = true;
    uint64_t presses_ = 0;

private:
    std::string layout_, name_;
    uint64_t looked_ = 0;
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
    bool AnyDown() const;
    void ReleaseAll();
    bool Read(std::string_view control, Vec2& out) const override;
    void BeginFrame() override { keys_.BeginFrame(); }
    void Consume() override { keys_.Consume(); }

    static bool IsKeyName(std::string_view key);
    // The key name for an SDL scancode (empty when the key has no name here).
    static std::string_view NameOfScancode(int scancode);

private:
    ButtonLatch keys_;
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

    // Also moves what arrived since the last frame into this frame's delta and scroll.
    void BeginFrame() override;
    void Consume() override;  // the buttons and the wheel; the position still moves

private:
    ButtonLatch buttons_{5};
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
    void BeginFrame() override { buttons_.BeginFrame(); }
    void Consume() override;  // buttons, triggers, and sticks until they come back to rest

    static constexpr float kDeadZoneMin = 0.125f;
    static constexpr float kDeadZoneMax = 0.925f;
    static Vec2 ApplyDeadZone(Vec2 raw);

    // Rumble: the low- and high-frequency motors' strength (0..1) for a time. A pad without motors
    // takes none (false); the virtual pad has motors only when a test gives it some.
    struct RumbleRequest {
        float low = 0, high = 0, seconds = 0;
        int count = 0;  // requests taken so far
    };
    void SetHasRumble(bool hasRumble) { hasRumble_ = hasRumble; }
    bool HasRumble() const { return hasRumble_; }
    bool Rumble(float low, float high, float seconds);
    const RumbleRequest& LastRumble() const { return rumble_; }

private:
    void Reset();
    bool hasRumble_ = false;
    RumbleRequest rumble_;
    ButtonLatch buttons_{16};  // the buttons, then the two triggers (pressed past half travel)
    Vec2 leftStick_, rightStick_;
    bool leftStickConsumed_ = false, rightStickConsumed_ = false;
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
    void BeginFrame() override { trigger_.BeginFrame(); }
    void Consume() override;

private:
    Vec2 stick_;
    bool stickConsumed_ = false;
    ButtonLatch trigger_{1};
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
    // Reports queued for the next frame (a finger that went down shows only once the frame begins).
    size_t PendingReports() const { return pending_.size(); }
    bool Read(std::string_view control, Vec2& out) const override;

    void BeginFrame() override;  // ages last frame's touches, then applies the reports queued since
    // The fingers down now or queued to go down leave the list until they lift.
    void Consume() override;

private:
    struct Report {
        int finger;
        TouchPhase phase;
        Vec2 position;
    };
    const engine::Touch* FindFinger(int finger) const;
    std::vector<engine::Touch> touches_;
    std::vector<Report> pending_;
    std::array<bool, kMaxFingers> consumed_{};
    bool extendedTracking_ = false;
};

}  // namespace engine
