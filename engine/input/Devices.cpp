/*
 * Turns raw reports from a keyboard, mouse, gamepad, joystick and touch screen into controls that
 * are read by name as a Vec2. Button changes go through a ButtonLatch, which stretches a tap
 * shorter than a frame so that a frame still sees it, while mouse delta, scroll and touches are
 * gathered and published by BeginFrame. BeginFrame therefore has to run once per frame, before
 * that frame's reads. Consume hides what is held at that moment until it is let go or back at
 * rest. Read answers whether the control exists, not whether it is pressed, and presses_ counts
 * the presses that begin.
 */
#include "engine/input/Devices.h"

#include <SDL_scancode.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// An entry's position in kKeys is also the key's slot in the keyboard's latch, which is sized by
// kKeyCount, so adding a row here is enough to add a key.
struct KeyName {
    SDL_Scancode code;
    const char* name;
};

// clang-format off
constexpr KeyName kKeys[] = {
    {SDL_SCANCODE_A, "a"}, {SDL_SCANCODE_B, "b"}, {SDL_SCANCODE_C, "c"}, {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_E, "e"}, {SDL_SCANCODE_F, "f"}, {SDL_SCANCODE_G, "g"}, {SDL_SCANCODE_H, "h"},
    {SDL_SCANCODE_I, "i"}, {SDL_SCANCODE_J, "j"}, {SDL_SCANCODE_K, "k"}, {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_M, "m"}, {SDL_SCANCODE_N, "n"}, {SDL_SCANCODE_O, "o"}, {SDL_SCANCODE_P, "p"},
    {SDL_SCANCODE_Q, "q"}, {SDL_SCANCODE_R, "r"}, {SDL_SCANCODE_S, "s"}, {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_U, "u"}, {SDL_SCANCODE_V, "v"}, {SDL_SCANCODE_W, "w"}, {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_Y, "y"}, {SDL_SCANCODE_Z, "z"},
    {SDL_SCANCODE_1, "1"}, {SDL_SCANCODE_2, "2"}, {SDL_SCANCODE_3, "3"}, {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"}, {SDL_SCANCODE_6, "6"}, {SDL_SCANCODE_7, "7"}, {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"}, {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_SPACE, "space"}, {SDL_SCANCODE_RETURN, "enter"}, {SDL_SCANCODE_TAB, "tab"},
    {SDL_SCANCODE_ESCAPE, "escape"}, {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_LSHIFT, "leftShift"}, {SDL_SCANCODE_RSHIFT, "rightShift"},
    {SDL_SCANCODE_LCTRL, "leftCtrl"}, {SDL_SCANCODE_RCTRL, "rightCtrl"},
    {SDL_SCANCODE_LALT, "leftAlt"}, {SDL_SCANCODE_RALT, "rightAlt"},
    {SDL_SCANCODE_LEFT, "leftArrow"}, {SDL_SCANCODE_RIGHT, "rightArrow"},
    {SDL_SCANCODE_UP, "upArrow"}, {SDL_SCANCODE_DOWN, "downArrow"},
    {SDL_SCANCODE_F1, "f1"}, {SDL_SCANCODE_F2, "f2"}, {SDL_SCANCODE_F3, "f3"}, {SDL_SCANCODE_F4, "f4"},
    {SDL_SCANCODE_F5, "f5"}, {SDL_SCANCODE_F6, "f6"}, {SDL_SCANCODE_F7, "f7"}, {SDL_SCANCODE_F8, "f8"},
    {SDL_SCANCODE_F9, "f9"}, {SDL_SCANCODE_F10, "f10"}, {SDL_SCANCODE_F11, "f11"}, {SDL_SCANCODE_F12, "f12"},
    {SDL_SCANCODE_KP_0, "numpad0"}, {SDL_SCANCODE_KP_1, "numpad1"}, {SDL_SCANCODE_KP_2, "numpad2"},
    {SDL_SCANCODE_KP_3, "numpad3"}, {SDL_SCANCODE_KP_4, "numpad4"}, {SDL_SCANCODE_KP_5, "numpad5"},
    {SDL_SCANCODE_KP_6, "numpad6"}, {SDL_SCANCODE_KP_7, "numpad7"}, {SDL_SCANCODE_KP_8, "numpad8"},
    {SDL_SCANCODE_KP_9, "numpad9"}, {SDL_SCANCODE_KP_ENTER, "numpadEnter"},
    {SDL_SCANCODE_MINUS, "minus"}, {SDL_SCANCODE_EQUALS, "equals"},
    {SDL_SCANCODE_LEFTBRACKET, "leftBracket"}, {SDL_SCANCODE_RIGHTBRACKET, "rightBracket"},
    {SDL_SCANCODE_SEMICOLON, "semicolon"}, {SDL_SCANCODE_APOSTROPHE, "quote"},
    {SDL_SCANCODE_GRAVE, "backquote"}, {SDL_SCANCODE_COMMA, "comma"}, {SDL_SCANCODE_PERIOD, "period"},
    {SDL_SCANCODE_SLASH, "slash"}, {SDL_SCANCODE_BACKSLASH, "backslash"},
    {SDL_SCANCODE_CAPSLOCK, "capsLock"}, {SDL_SCANCODE_INSERT, "insert"}, {SDL_SCANCODE_DELETE, "delete"},
    {SDL_SCANCODE_HOME, "home"}, {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_PAGEUP, "pageUp"}, {SDL_SCANCODE_PAGEDOWN, "pageDown"},
};
// clang-format on
constexpr int kKeyCount = static_cast<int>(std::size(kKeys));

// Slot of a key name, or -1 when the table has no such name; the match is exact, including case.
int KeyIndex(std::string_view name) {
    // Built on the first call and kept. The string_view keys stay valid because they point at the
    // string literals in kKeys.
    static const std::unordered_map<std::string_view, int> byName = [] {
        std::unordered_map<std::string_view, int> m;
        for (int i = 0; i < kKeyCount; ++i) m.emplace(kKeys[i].name, i);
        return m;
    }();
    auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

// Writes a button as a Vec2, 1 or 0 in x. It returns true even when the button is up, so that a
// Read can return it directly as "this control exists".
bool Button(bool down, Vec2& out) {
    out = {down ? 1.0f : 0.0f, 0};
    return true;
}

// "up", "down", "left", "right", "x", "y" of a 2D control.
bool Direction(std::string_view part, Vec2 v, Vec2& out) {
    // The four named directions give one half of an axis and are not negative, while "x" and "y"
    // keep their sign. With v = (-0.6, 0), "left" gives 0.6, "right" gives 0 and "x" gives -0.6.
    // An unknown part returns false and leaves out untouched.
    float s;
    if (part == "up")
        s = std::max(0.0f, v.y);
    else if (part == "down")
        s = std::max(0.0f, -v.y);
    else if (part == "left")
        s = std::max(0.0f, -v.x);
    else if (part == "right")
        s = std::max(0.0f, v.x);
    else if (part == "x")
        s = v.x;
    else if (part == "y")
        s = v.y;
    else
        return false;
    out = {s, 0};
    return true;
}

// Splits "leftStick/up" into "leftStick" and "up" (the rest is empty without a slash).
std::pair<std::string_view, std::string_view> SplitControl(std::string_view control) {
    // Cuts at the first slash, so a second one would stay in the rest. Both views point into the
    // caller's text and live no longer than it does.
    auto slash = control.find('/');
    if (slash == std::string_view::npos) return {control, {}};
    return {control.substr(0, slash), control.substr(slash + 1)};
}

// A name's position here is the button's slot in the mouse's latch.
constexpr const char* kMouseButtons[] = {"leftButton", "rightButton", "middleButton", "forwardButton",
                                         "backButton"};

// Slots of the gamepad's latch. The values up to kDpadRight must stay in the order of kPadButtons,
// because PadButtonIndex returns a position in that array as the slot.
enum PadButton {
    kSouth,
    kEast,
    kWest,
    kNorth,
    kLeftShoulder,
    kRightShoulder,
    kStart,
    kSelect,
    kLeftStickPress,
    kRightStickPress,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
    kLeftTrigger,  // the triggers as buttons, pressed past half travel
    kRightTrigger
};
// Leaves out the two triggers, which have slots but no entry here; SetButton, IsButtonName and
// Read test for their names before they look in this array.
constexpr const char* kPadButtons[] = {"buttonSouth",    "buttonEast",      "buttonWest", "buttonNorth",
                                       "leftShoulder",   "rightShoulder",   "start",      "select",
                                       "leftStickPress", "rightStickPress", "dpad/up",    "dpad/down",
                                       "dpad/left",      "dpad/right"};

// Slot of a button name, or -1. The d-pad directions match as whole names, slash included, and the
// triggers give -1.
int PadButtonIndex(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kPadButtons)); ++i)
        if (name == kPadButtons[i]) return i;
    return -1;
}

}  // namespace

// ---- buttons as frames see them ----

bool ButtonLatch::Set(size_t i, bool down) {
    // The index is not checked here; callers pass one that they found in their own name table.
    Slot& s = slots_[i];
    if (down) {
        // Only the change from up to down counts as a press. A repeated down report returns false
        // and does not bring a consumed button back.
        bool begins = !s.down;
        if (begins) {
            s.down = true;
            s.unseen = true;
            s.consumed = false;
        }
        // Pressed again before a postponed release took effect: the release is dropped and the
        // button simply stays down, without counting a second press.
        s.letGo = false;
        return begins;
    }
    if (s.down) {
        // No frame has begun since the press, so the release is only noted and BeginFrame carries
        // it out later. A press that was already seen, or was consumed, ends at once.
        if (s.unseen && !s.consumed) {
            s.letGo = true;
        } else {
            s = Slot{};
        }
    }
    return false;
}

// Consumed buttons don't count, though they are physically still held.
bool ButtonLatch::AnyDown() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.down && !s.consumed; });
}

// For a tap between two frames, the first BeginFrame finds unseen set, keeps the button down and
// clears the flag; the second finds letGo without unseen and frees the slot. The tap is thus down
// for one frame.
void ButtonLatch::BeginFrame() {
    for (Slot& s : slots_) {
        // Has to be tested before unseen is cleared below, or the tap would be dropped at its
        // first frame.
        if (s.letGo && !s.unseen) s = Slot{};
        s.unseen = false;
    }
}

// Clears the slots without waiting for a frame, so a tap that no frame has seen yet is lost too.
void ButtonLatch::ReleaseAll() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
}

// Hides held buttons until they are released. The slot stays down so that repeated down reports
// are not taken for a new press; the release resets it, and the next press counts again.
void ButtonLatch::Consume() {
    for (Slot& s : slots_) {
        if (!s.down) continue;
        // One that was let go already has nothing left to hold.
        if (s.letGo)
            s = Slot{};
        else
            s.consumed = true;
    }
}

// ---- keyboard ----

KeyboardDevice::KeyboardDevice() : InputDevice("Keyboard", "Keyboard"), keys_(kKeyCount) {}

// Tests a name quietly, where SetKey would log a warning.
bool KeyboardDevice::IsKeyName(std::string_view key) {
    return KeyIndex(key) >= 0;
}

bool KeyboardDevice::SetKey(std::string_view key, bool down) {
    int i = KeyIndex(key);
    if (i < 0) {
        Log::Warning("Keyboard: there is no key named '{}'", key);
        return false;
    }
    // Set returns true only when a press begins, so this adds 1 or 0.
    presses_ += keys_.Set(i, down);
    return true;
}

// An unknown name reads as not down, without a warning.
bool KeyboardDevice::IsDown(std::string_view key) const {
    int i = KeyIndex(key);
    return i >= 0 && keys_.Down(i);
}

void KeyboardDevice::ReleaseAll() {
    keys_.ReleaseAll();
}

bool KeyboardDevice::AnyDown() const {
    return keys_.AnyDown();
}

// The usages are fixed to keys here: Submit is either enter key, Cancel is escape. False means
// there is no such control, and out is then left alone.
bool KeyboardDevice::Read(std::string_view control, Vec2& out) const {
    if (control == "{Submit}") return Button(IsDown("enter") || IsDown("numpadEnter"), out);
    if (control == "{Cancel}") return Button(IsDown("escape"), out);
    if (control == "anyKey") return Button(keys_.AnyDown(), out);
    int i = KeyIndex(control);
    if (i < 0) return false;
    return Button(keys_.Down(i), out);
}

// Reverse lookup by a scan of the table; a scancode without an entry gives an empty view.
std::string_view KeyboardDevice::NameOfScancode(int scancode) {
    for (const auto& k : kKeys)
        if (k.code == scancode) return k.name;
    return {};
}

// ---- mouse ----

MouseDevice::MouseDevice() : InputDevice("Mouse", "Mouse") {}

// Returns whether the name is known, not whether the state changed.
bool MouseDevice::SetButton(std::string_view button, bool down) {
    for (size_t i = 0; i < std::size(kMouseButtons); ++i) {
        if (button == kMouseButtons[i]) {
            presses_ += buttons_.Set(i, down);
            return true;
        }
    }
    Log::Warning("Mouse: there is no button named '{}'", button);
    return false;
}

bool MouseDevice::IsButtonName(std::string_view button) {
    for (const char* name : kMouseButtons)
        if (button == name) return true;
    return false;
}

void MouseDevice::SetPosition(float x, float y) {
    // Uses the old position, so it must come before the assignment below. Moves add up until
    // BeginFrame: from (0, 0) to (3, 0) and on to (3, 4) gives a delta of (3, 4).
    pendingDelta_ += Vec2{x, y} - position_;
    position_ = {x, y};
}

void MouseDevice::Scroll(float dx, float dy) {
    pendingScroll_ += {dx, dy};
}

// Publishes the movement and scrolling gathered since the last call and starts a new sum. Both
// therefore hold still during a frame, and are zero in a frame without new reports, while the
// position changes as soon as it is reported.
void MouseDevice::BeginFrame() {
    buttons_.BeginFrame();
    delta_ = pendingDelta_;
    scroll_ = pendingScroll_;
    pendingDelta_ = pendingScroll_ = {};
}

void MouseDevice::Consume() {
    buttons_.Consume();
    // Drops the scrolling of this frame and what is queued for the next. Position and delta are
    // kept, so the pointer can still be followed.
    scroll_ = pendingScroll_ = {};
}

bool MouseDevice::Read(std::string_view control, Vec2& out) const {
    for (size_t i = 0; i < std::size(kMouseButtons); ++i)
        if (control == kMouseButtons[i]) return Button(buttons_.Down(i), out);
    // Position, delta and scroll can be read whole or by part, as in "scroll/up" or "delta/x".
    auto [head, part] = SplitControl(control);
    const Vec2* v = head == "position" ? &position_
                    : head == "delta"  ? &delta_
                    : head == "scroll" ? &scroll_
                                       : nullptr;
    if (!v) return false;
    if (part.empty()) {
        out = *v;
        return true;
    }
    return Direction(part, *v, out);
}

// ---- gamepad ----

GamepadDevice::GamepadDevice(std::string name) : InputDevice("Gamepad", std::move(name)) {}

// Keeps the stick's direction and rescales its length: 0 up to kDeadZoneMin, 1 from kDeadZoneMax
// on, and linear between, so halfway between the two limits gives a length of 0.5. Starting from 0
// at the inner limit avoids a jump when the stick leaves the dead zone.
Vec2 GamepadDevice::ApplyDeadZone(Vec2 raw) {
    float m = raw.Length();
    // Also keeps a centred stick away from the division by m below.
    if (m <= kDeadZoneMin) return {};
    float scaled = std::min(1.0f, (m - kDeadZoneMin) / (kDeadZoneMax - kDeadZoneMin));
    return raw * (scaled / m);
}

bool GamepadDevice::Rumble(float low, float high, float seconds) {
    if (!connected_ || !hasRumble_) return false;
    // NaN and out-of-range strengths come out as no or full travel.
    auto unit = [](float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; };
    // The time is held within 0 to 10 seconds, and NaN gives 0. The count goes up with each
    // accepted request, so two with equal strengths and time can still be told apart.
    rumble_ = {unit(low), unit(high), seconds > 0 ? std::min(seconds, 10.0f) : 0.0f, rumble_.count + 1};
    return true;
}

// Clears the input state only; the connection and the last rumble request are kept.
void GamepadDevice::Reset() {
    buttons_.ReleaseAll();
    leftStick_ = rightStick_ = {};
    leftStickConsumed_ = rightStickConsumed_ = false;
}

void GamepadDevice::Consume() {
    buttons_.Consume();
    // A stick at rest is not marked. The mark is cleared only by a report at rest, so marking it
    // here would swallow its next movement.
    leftStickConsumed_ = ApplyDeadZone(leftStick_) != Vec2{};
    rightStickConsumed_ = ApplyDeadZone(rightStick_) != Vec2{};
}

void GamepadDevice::Plug() {
    connected_ = true;
}

// Resets as well, since no release reports can be expected for what was held when the device went
// away.
void GamepadDevice::Unplug() {
    connected_ = false;
    Reset();
}

bool GamepadDevice::IsButtonName(std::string_view button) {
    return button == "leftTrigger" || button == "rightTrigger" || PadButtonIndex(button) >= 0;
}

bool GamepadDevice::IsStickName(std::string_view stick) {
    return stick == "leftStick" || stick == "rightStick";
}

bool GamepadDevice::SetButton(std::string_view button, bool down) {
    // Triggers are set by travel, so a plain button state becomes full or no travel.
    if (button == "leftTrigger" || button == "rightTrigger") return SetTrigger(button, down ? 1.0f : 0.0f);
    int i = PadButtonIndex(button);
    if (i < 0) {
        Log::Warning("Gamepad: there is no button named '{}'", button);
        return false;
    }
    // A report for a known control marks the gamepad as connected; an unknown name has already
    // returned above.
    Plug();
    presses_ += buttons_.Set(i, down);
    return true;
}

// Stores the raw position, each axis limited to -1..1, and leaves the dead zone to the readers. An
// input of (2, 0.3) is kept as (1, 0.3).
bool GamepadDevice::SetStick(std::string_view stick, float x, float y) {
    Vec2* s = stick == "leftStick" ? &leftStick_ : stick == "rightStick" ? &rightStick_ : nullptr;
    if (!s) {
        Log::Warning("Gamepad: there is no stick named '{}'", stick);
        return false;
    }
    Plug();
    // Must be worked out before the new position overwrites the old one.
    const bool wasAtRest = ApplyDeadZone(*s) == Vec2{};
    *s = {Clamp(x, -1, 1), Clamp(y, -1, 1)};
    const bool atRest = ApplyDeadZone(*s) == Vec2{};
    // Leaving the dead zone counts as one press; moving on from one deflection to another adds
    // nothing.
    presses_ += wasAtRest && !atRest;
    // A consumed stick counts again once it has come back to rest.
    bool& consumed = s == &leftStick_ ? leftStickConsumed_ : rightStickConsumed_;
    if (atRest) consumed = false;
    return true;
}

bool GamepadDevice::SetTrigger(std::string_view trigger, float travel) {
    int i = trigger == "leftTrigger" ? kLeftTrigger : trigger == "rightTrigger" ? kRightTrigger : -1;
    if (i < 0) {
        Log::Warning("Gamepad: there is no trigger named '{}'", trigger);
        return false;
    }
    Plug();
    // Exactly half travel is still up. Going from 0.6 to 0.8 stays down and counts no second
    // press.
    presses_ += buttons_.Set(i, Clamp01(travel) > 0.5f);
    return true;
}

bool GamepadDevice::Read(std::string_view control, Vec2& out) const {
    if (control == "{Submit}") return Button(buttons_.Down(kSouth), out);
    if (control == "{Cancel}") return Button(buttons_.Down(kEast), out);
    if (control == "leftTrigger") return Button(buttons_.Down(kLeftTrigger), out);
    if (control == "rightTrigger") return Button(buttons_.Down(kRightTrigger), out);
    // Whole names come first, so "dpad/up" is answered here as a button and does not reach the
    // split below.
    int i = PadButtonIndex(control);
    if (i >= 0) return Button(buttons_.Down(i), out);
    auto [head, part] = SplitControl(control);
    auto one = [this](int b) { return buttons_.Down(b) ? 1.0f : 0.0f; };
    // The d-pad as a whole is built from its four buttons: opposite ones cancel, and up with right
    // gives (1, 1), not normalised. Sticks pass the dead zone here and read zero while consumed.
    Vec2 v;
    if (head == "leftStick")
        v = leftStickConsumed_ ? Vec2{} : ApplyDeadZone(leftStick_);
    else if (head == "rightStick")
        v = rightStickConsumed_ ? Vec2{} : ApplyDeadZone(rightStick_);
    else if (head == "dpad" && part.empty())
        v = {one(kDpadRight) - one(kDpadLeft), one(kDpadUp) - one(kDpadDown)};
    else
        return false;
    if (part.empty()) {
        out = v;
        return true;
    }
    return Direction(part, v, out);
}

// ---- joystick ----

JoystickDevice::JoystickDevice(std::string name) : InputDevice("Joystick", std::move(name)) {}

void JoystickDevice::Plug() {
    connected_ = true;
}

// Forgets the stick and the trigger along with the connection, so nothing stays held.
void JoystickDevice::Unplug() {
    connected_ = false;
    stick_ = {};
    stickConsumed_ = false;
    trigger_.ReleaseAll();
}

void JoystickDevice::Consume() {
    trigger_.Consume();
    // As with the gamepad's sticks, only a deflected stick is marked; SetStick clears the mark
    // when the stick is back at rest.
    stickConsumed_ = GamepadDevice::ApplyDeadZone(stick_) != Vec2{};
}

bool JoystickDevice::SetStick(float x, float y) {
    Plug();
    const bool wasAtRest = GamepadDevice::ApplyDeadZone(stick_) == Vec2{};
    stick_ = {Clamp(x, -1, 1), Clamp(y, -1, 1)};
    const bool atRest = GamepadDevice::ApplyDeadZone(stick_) == Vec2{};
    // Counts one press each time the stick leaves the dead zone.
    presses_ += wasAtRest && !atRest;
    if (atRest) stickConsumed_ = false;
    return true;
}

bool JoystickDevice::SetButton(std::string_view button, bool down) {
    if (button != "trigger") {
        Log::Warning("Joystick: there is no button named '{}'", button);
        return false;
    }
    Plug();
    presses_ += trigger_.Set(0, down);
    return true;
}

bool JoystickDevice::Read(std::string_view control, Vec2& out) const {
    if (control == "trigger") return Button(trigger_.Down(0), out);
    auto [head, part] = SplitControl(control);
    if (head != "stick") return false;
    // Uses the gamepad's dead zone, so both devices feel alike to whoever reads them.
    Vec2 v = stickConsumed_ ? Vec2{} : GamepadDevice::ApplyDeadZone(stick_);
    if (part.empty()) {
        out = v;
        return true;
    }
    return Direction(part, v, out);
}

// ---- touch screen ----

TouchscreenDevice::TouchscreenDevice() : InputDevice("Touchscreen", "Touchscreen") {}

namespace {
// Serves both lookups below. TouchPhase::None has no entry, so it has no name and cannot be
// obtained from one.
constexpr std::pair<const char*, TouchPhase> kTouchPhaseNames[] = {{"began", TouchPhase::Began},
                                                                   {"moved", TouchPhase::Moved},
                                                                   {"stationary", TouchPhase::Stationary},
                                                                   {"ended", TouchPhase::Ended},
                                                                   {"canceled", TouchPhase::Canceled}};
}  // namespace

// An unknown name returns false and leaves out as it was.
bool TouchscreenDevice::PhaseFromName(std::string_view name, TouchPhase& out) {
    for (auto& [n, p] : kTouchPhaseNames)
        if (name == n) {
            out = p;
            return true;
        }
    return false;
}

const char* TouchscreenDevice::PhaseName(TouchPhase phase) {
    for (auto& [n, p] : kTouchPhaseNames)
        if (p == phase) return n;
    return "";
}

// Only queues the report; BeginFrame applies it to the touches. The press, however, is counted at
// once.
bool TouchscreenDevice::Touch(int finger, TouchPhase phase, float x, float y) {
    // The range check matters beyond this call: BeginFrame and Consume use the finger as an index
    // into arrays.
    if (finger < 0 || finger >= kMaxFingers || phase == TouchPhase::None) {
        Log::Warning("Touchscreen: finger {} out of 0..{} or phase None", finger, kMaxFingers - 1);
        return false;
    }
    pending_.push_back({finger, phase, {x, y}});
    if (phase == TouchPhase::Began) ++presses_;
    return true;
}

// The pointer leads into touches_, so it must not be used after a touch is added or removed.
const Touch* TouchscreenDevice::FindFinger(int finger) const {
    for (auto& t : touches_)
        if (t.finger == finger) return &t;
    return nullptr;
}

// Applies the queued reports in order, so that each touch shows one phase per frame. A finger that
// reports began, moved and ended in one gap shows Began at the moved position in this frame and
// Ended in the next.
void TouchscreenDevice::BeginFrame() {
    // A touch that ended stays listed for the frame that shows it and goes here, at the start of
    // the following one.
    std::erase_if(touches_, [](const engine::Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // The default for a finger without news; the reports below may change it.
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;

    // A finger that both begins and ends (or ends and begins again) between two frames would have
    // one of those phases hidden; the later reports of such a finger wait for the next frame.
    std::vector<Report> later;
    // Once one report of a finger is put off, its later ones must wait too, or they would overtake
    // it.
    std::array<bool, kMaxFingers> deferred{};
    for (const Report& r : pending_) {
        if (consumed_[r.finger]) {
            // Dropped until it lifts; the finger's next touch counts again.
            if (r.phase == TouchPhase::Ended || r.phase == TouchPhase::Canceled) consumed_[r.finger] = false;
            continue;
        }
        if (deferred[r.finger]) {
            later.push_back(r);
            continue;
        }
        auto* t = const_cast<engine::Touch*>(FindFinger(r.finger));
        // Ended touches of the last frame are already gone, so this one ended earlier in the same
        // batch.
        bool ended = t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled);
        bool ending = r.phase == TouchPhase::Ended || r.phase == TouchPhase::Canceled;
        if ((ended && r.phase == TouchPhase::Began) || (t && t->phase == TouchPhase::Began && ending)) {
            deferred[r.finger] = true;
            later.push_back(r);
            continue;
        }
        if (!t) {
            if (r.phase == TouchPhase::Began)
                touches_.push_back({r.finger, TouchPhase::Began, r.position, r.position});
            continue;  // nothing to move or end
        }
        // Moves and further endings after the end are dropped.
        if (ended) continue;
        if (ending) {
            // Began is kept even if the finger has moved since, so that listeners don't miss it. A
            // second Began for a finger already down is treated as a move.
            t->phase = r.phase;
        } else if (t->phase != TouchPhase::Began && !(r.position == t->position)) {
            t->phase = TouchPhase::Moved;
        }
        // Applies to an ending report too, so the touch ends where the finger lifted.
        t->position = r.position;
    }
    // The reports put off become the front of the next frame's queue, ahead of new ones.
    pending_ = std::move(later);
}

void TouchscreenDevice::Consume() {
    // Touches already over are not marked: their final report has been used up, and the mark would
    // then last into the finger's next touch.
    for (const engine::Touch& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) consumed_[t.finger] = true;
    // A finger queued to go down is taken from its first report on.
    for (const Report& r : pending_)
        if (r.phase == TouchPhase::Began) consumed_[r.finger] = true;
    // Consumed touches leave the list at once, without showing an Ended or Canceled phase.
    std::erase_if(touches_, [this](const engine::Touch& t) { return consumed_[t.finger]; });
}

bool TouchscreenDevice::Read(std::string_view control, Vec2& out) const {
    auto [head, part] = SplitControl(control);
    const engine::Touch* t = nullptr;
    // The short forms stand for the first touch: "press" is read as "primaryTouch/press".
    if (head == "position" || head == "press") {
        part = head;
        head = "primaryTouch";
    }
    if (head == "touch*" || head == "primaryTouch") {
        // New touches are added at the back, so the front is the one that has been listed longest.
        // It may have just ended: position then still reads, while press gives 0.
        t = touches_.empty() ? nullptr : &touches_.front();
    } else if (head.size() == 6 && head.substr(0, 5) == "touch" && head[5] >= '0' && head[5] <= '9') {
        // One digit after "touch" names the finger, not a place in the list: "touch3" is finger 3,
        // and nothing is found if it isn't down.
        t = FindFinger(head[5] - '0');
    } else {
        return false;
    }
    bool pressed = t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
    if (part == "press") return Button(pressed, out);
    if (part == "position") {
        // Without a touch the position reads (0, 0) and the control still counts as existing, so
        // press is needed to tell this from a touch in the corner.
        out = t ? t->position : Vec2{};
        return true;
    }
    return false;
}

}  // namespace engine
