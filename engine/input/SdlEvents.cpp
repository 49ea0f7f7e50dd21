/*
 * Turns SDL events into state on the input system's own devices. HandleSdlEvent sorts an event by
 * type into one of four handlers, which translate SDL's codes to control names and its coordinates
 * to the devices' conventions. Controllers and joysticks join sdlPads_ or sdlSticks_ when they are
 * added and leave when removed; in between, events find them by SDL instance id, and an id not
 * listed does nothing. Touches live in fingers_ from finger down until lift or cancel. Rumble goes
 * the other way, from a request out to the opened controllers.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlDevices.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

// The range of Sint16 is lopsided: 32767 gives exactly 1, but -32768 gives about -1.00003, which
// the max brings back to -1.
float Axis(Sint16 v) {
    return std::max(-1.0f, static_cast<float>(v) / 32767.0f);
}

}  // namespace

// Face buttons are named by where they sit, so A becomes "buttonSouth". Null means the button has
// no name here, the guide button for one; the caller tests for it and drops the press.
const char* InputSystem::SdlPadButtonName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "buttonSouth";
        case SDL_CONTROLLER_BUTTON_B:
            return "buttonEast";
        case SDL_CONTROLLER_BUTTON_X:
            return "buttonWest";
        case SDL_CONTROLLER_BUTTON_Y:
            return "buttonNorth";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "leftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "rightShoulder";
        case SDL_CONTROLLER_BUTTON_START:
            return "start";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "select";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "leftStickPress";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "rightStickPress";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "dpad/up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "dpad/down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "dpad/left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "dpad/right";
        default:
            return nullptr;
    }
}

// Null for a button past the fifth: the caller still moves the pointer but reports no press.
const char* InputSystem::SdlMouseButtonName(int button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "leftButton";
        case SDL_BUTTON_RIGHT:
            return "rightButton";
        case SDL_BUTTON_MIDDLE:
            return "middleButton";
        case SDL_BUTTON_X1:
            return "backButton";
        case SDL_BUTTON_X2:
            return "forwardButton";
        default:
            return nullptr;
    }
}

// The groups here mirror the cases inside the handlers, so a new event type has to be added in
// both places or it ends in a default branch and is dropped.
void InputSystem::HandleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_WINDOWEVENT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            HandleKeyboardAndMouse(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleTouch(e);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandleGamepad(e);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            HandleJoystick(e);
            break;
        default:
            break;
    }
}

void InputSystem::HandleKeyboardAndMouse(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key makes SDL send further key-down events marked as repeats; only real
            // changes reach the keyboard.
            if (e.key.repeat) break;
            // A scancode stands for the physical key, whatever letter the layout puts on it. Keys
            // without a name come back empty and are skipped.
            auto name = KeyboardDevice::NameOfScancode(e.key.keysym.scancode);
            if (!name.empty()) keyboard_.SetKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys and fingers let go while another window has the focus would otherwise stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                keyboard_.ReleaseAll();
                // Reported as Canceled, so a listener can tell this from a lift. Fingers still on
                // the glass are forgotten: their later motion finds no entry and is ignored until
                // they come down again.
                CancelFingers();
            }
            break;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches and marks them with this id. They are
            // skipped here and below, or one touch would act both as a finger and as the mouse.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                mouse_.SetPosition(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // Position goes first, so the press lands where the click happened even when no motion
            // event came before it.
            mouse_.SetPosition(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (const char* name = SdlMouseButtonName(e.button.button))
                mouse_.SetButton(name, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL:
            // The precise values keep the fractions of a step that smooth wheels and touch pads
            // send.
            if (e.wheel.which != SDL_TOUCH_MOUSEID) mouse_.Scroll(e.wheel.preciseX, e.wheel.preciseY);
            break;
        default:
            break;
    }
}

void InputSystem::HandleTouch(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Positions come normalised to the window; the UI lays out in the pixels drawn.
            float w = platform_ ? static_cast<float>(platform_->PixelWidth()) : 1.0f;
            // At 1080 drawn pixels, a y of 0.25 becomes 270. Without a platform the factor is 1
            // and positions stay normalised.
            float h = platform_ ? static_cast<float>(platform_->PixelHeight()) : 1.0f;
            Vec2 at{e.tfinger.x * w, e.tfinger.y * h};
            long long device = static_cast<long long>(e.tfinger.touchId);
            long long id = static_cast<long long>(e.tfinger.fingerId);
            // A finger id is only looked up together with its touch device, so equal ids on two
            // screens stay two fingers.
            auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const SdlFinger& f) { return f.device == device && f.id == id; });
            if (e.type == SDL_FINGERDOWN && it == fingers_.end()) {
                // A touch pad's fingers lie on the pad, not on the picture: those stay the mouse's.
                // Fingers on another window are not ours. Once down, a finger is followed to its end.
                SDL_TouchDeviceType type = SDL_GetTouchDeviceType(e.tfinger.touchId);
                if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE)
                    break;
                SDL_Window* window = platform_ ? platform_->Window() : nullptr;
                // Window id 0 means SDL tied the touch to no window; such a touch is accepted.
                if (window && e.tfinger.windowID != 0 && e.tfinger.windowID != SDL_GetWindowID(window)) break;
                // Takes the lowest free number: with 0 and 2 held, the next finger gets 1. It
                // keeps that number until it ends, whatever the others do.
                int number = 0;
                while (std::any_of(fingers_.begin(), fingers_.end(),
                                   [number](const SdlFinger& f) { return f.number == number; }))
                    ++number;
                // With all numbers taken the finger is never listed, so its later motion and lift
                // are ignored too.
                if (number >= TouchscreenDevice::kMaxFingers) break;
                it = fingers_.insert(fingers_.end(), {device, id, number, at});
            }
            // Motion or lift of a finger that was turned away, or cancelled earlier, stops here.
            if (it == fingers_.end()) break;
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            // Kept for CancelFingers, which has no event to take a position from.
            it->position = at;
            touchscreen_.Touch(it->number, phase, at.x, at.y);
            if (touchObserver_) touchObserver_(it->number, phase, at.x, at.y);
            // Erased last, since the calls above read the number through the iterator. From here
            // the number is free for the next finger.
            if (e.type == SDL_FINGERUP) fingers_.erase(it);
            break;
        }
        default:
            break;
    }
}

// Ends every listed finger at its last known position, telling the touchscreen first and then the
// observer, as HandleTouch does. The list is cleared after the loop because erasing inside it
// would upset the iteration.
void InputSystem::CancelFingers() {
    for (const SdlFinger& f : fingers_) {
        touchscreen_.Touch(f.number, TouchPhase::Canceled, f.position.x, f.position.y);
        if (touchObserver_) touchObserver_(f.number, TouchPhase::Canceled, f.position.x, f.position.y);
    }
    fingers_.clear();
}

// The meaning of `which` changes with the event: a device index when a controller is added, an
// instance id in the other cases.
void InputSystem::HandleGamepad(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Warning("Input: cannot open game controller {} ({})", e.cdevice.which, SDL_GetError());
                break;
            }
            // The index shifts as devices come and go; the instance id stays with the device while
            // it is plugged in, so that is what is stored.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (std::any_of(sdlPads_.begin(), sdlPads_.end(), [id](auto& p) { return p->id == id; })) {
                // SDL counts opens of the same controller, so this close undoes only the open
                // above and the listed pad keeps working.
                SDL_GameControllerClose(c);  // already known (attached before the subsystem's first report)
                break;
            }
            const char* name = SDL_GameControllerName(c);
            // SDL may return no name, and a std::string cannot be built from null.
            auto pad = std::make_unique<SdlPad>(name ? name : "Gamepad");
            pad->controller = c;
            pad->id = id;
            pad->device.SetHasRumble(SDL_GameControllerHasRumble(c) == SDL_TRUE);
            sdlPads_.push_back(std::move(pad));
            Log::Info("Input: gamepad '{}' plugged in", name ? name : "Gamepad");
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(sdlPads_.begin(), sdlPads_.end(),
                                   [&](auto& p) { return p->id == e.cdevice.which; });
            if (it == sdlPads_.end()) break;
            // Gone from the device list: in this frame's evaluation what it held returns to rest.
            Log::Info("Input: gamepad '{}' pulled out", (*it)->device.Name());
            // SdlPad holds a plain pointer and has no destructor that closes it, so the close must
            // come before the erase or the handle is lost.
            SDL_GameControllerClose((*it)->controller);
            sdlPads_.erase(it);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            for (auto& p : sdlPads_) {
                if (p->id != e.cbutton.which) continue;
                if (const char* name = SdlPadButtonName(e.cbutton.button))
                    p->device.SetButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            for (auto& p : sdlPads_) {
                if (p->id != e.caxis.which) continue;
                float v = Axis(e.caxis.value);
                switch (e.caxis.axis) {
                    case SDL_CONTROLLER_AXIS_LEFTX:
                        p->left.x = v;
                        break;
                    case SDL_CONTROLLER_AXIS_LEFTY:
                        // SDL's y grows downwards. Pushed fully up the stick reads -32768, v is -1
                        // and y becomes 1.
                        p->left.y = -v;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTX:
                        p->right.x = v;
                        break;
                    case SDL_CONTROLLER_AXIS_RIGHTY:
                        p->right.y = -v;
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                        // SDL reports triggers from 0 to 32767, so v runs from 0 at rest to 1
                        // fully pulled.
                        p->device.SetTrigger("leftTrigger", v);
                        break;
                    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                        p->device.SetTrigger("rightTrigger", v);
                        break;
                    default:
                        break;
                }
                // An event carries one axis, but SetStick wants both, hence the stored pair: with
                // the left stick at x 0.5, a y event sends (0.5, new y) and does not reset x. A
                // trigger event sends both sticks again unchanged.
                p->device.SetStick("leftStick", p->left.x, p->left.y);
                p->device.SetStick("rightStick", p->right.x, p->right.y);
            }
            break;
        }
        default:
            break;
    }
}

void InputSystem::HandleJoystick(const SDL_Event& e) {
    switch (e.type) {
        case SDL_JOYDEVICEADDED: {
            // SDL announces a recognised controller in both event families; opening it here as
            // well would list one device twice. Its joystick events then match no entry below.
            if (SDL_IsGameController(e.jdevice.which)) break;  // arrives as a game controller
            SDL_Joystick* j = SDL_JoystickOpen(e.jdevice.which);
            if (!j) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(j);
            if (std::any_of(sdlSticks_.begin(), sdlSticks_.end(), [id](auto& s) { return s->id == id; })) {
                SDL_JoystickClose(j);
                break;
            }
            const char* name = SDL_JoystickName(j);
            auto stick = std::make_unique<SdlStick>(name ? name : "Joystick");
            stick->joystick = j;
            stick->id = id;
            sdlSticks_.push_back(std::move(stick));
            break;
        }
        case SDL_JOYDEVICEREMOVED: {
            auto it = std::find_if(sdlSticks_.begin(), sdlSticks_.end(),
                                   [&](auto& s) { return s->id == e.jdevice.which; });
            // Also reached when a game controller is unplugged, since it was never listed here.
            if (it == sdlSticks_.end()) break;
            SDL_JoystickClose((*it)->joystick);
            sdlSticks_.erase(it);
            break;
        }
        case SDL_JOYAXISMOTION:
            for (auto& s : sdlSticks_) {
                if (s->id != e.jaxis.which) continue;
                // Plain joystick axes have only numbers: 0 is taken as x and 1 as y, flipped so
                // that up is positive. Other axes leave `raw` alone and the same position is sent
                // again.
                if (e.jaxis.axis == 0) s->raw.x = Axis(e.jaxis.value);
                if (e.jaxis.axis == 1) s->raw.y = -Axis(e.jaxis.value);
                s->device.SetStick(s->raw.x, s->raw.y);
            }
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            // Only button 0 is passed on, as "trigger"; the others are ignored.
            for (auto& s : sdlSticks_)
                if (s->id == e.jbutton.which && e.jbutton.button == 0)
                    s->device.SetButton("trigger", e.type == SDL_JOYBUTTONDOWN);
            break;
        default:
            break;
    }
}

// Sends the request to the two built-in gamepads and the opened SDL pads, and returns how many
// took it. Zero means nothing rumbled.
int InputSystem::RumbleGamepads(float low, float high, float seconds) {
    int n = (virtualGamepad_.Rumble(low, high, seconds) ? 1 : 0) +
            (secondGamepad_.Rumble(low, high, seconds) ? 1 : 0);
    for (auto& pad : sdlPads_) {
        if (!pad->controller || !pad->device.Rumble(low, high, seconds)) continue;
        // Read back from the device, so the motors get the request as the device recorded it.
        const GamepadDevice::RumbleRequest& r = pad->device.LastRumble();
        // Maps 0..1 to SDL's 0..65535: 0.5 gives 32767.5, rounded to 32768. Values must stay
        // within 0..1, because the 16-bit cast wraps beyond that. The duration below becomes
        // milliseconds, 0.25 s being 250.
        auto strength = [](float v) { return static_cast<Uint16>(std::lround(v * 65535.0f)); };
        // A pad that refuses (its motor went away) is simply quiet.
        if (SDL_GameControllerRumble(pad->controller, strength(r.low), strength(r.high),
                                     static_cast<Uint32>(std::lround(r.seconds * 1000.0f))) == 0)
            ++n;
    }
    return n;
}

}  // namespace engine
