/*
 * Wires the name checks of the keyboard, gamepad, mouse and touchscreen classes into one
 * ScriptVocabulary, so script parsing accepts exactly the names those devices know and takes its
 * finger limit from the touchscreen's own constant.
 */
#include "engine/automation/InputScript.h"
#include "engine/input/Devices.h"

namespace engine {

ScriptVocabulary DeviceVocabulary() {
    ScriptVocabulary v;
    v.isKey = [](const std::string& k) { return KeyboardDevice::IsKeyName(k); };
    v.isPadButton = [](const std::string& b) { return GamepadDevice::IsButtonName(b); };
    v.isStick = [](const std::string& s) { return GamepadDevice::IsStickName(s); };
    v.isMouseButton = [](const std::string& b) { return MouseDevice::IsButtonName(b); };
    v.fingers = TouchscreenDevice::kMaxFingers;
    v.isTouchPhase = [](const std::string& p) {
        TouchPhase phase;
        return TouchscreenDevice::PhaseFromName(p, phase);
    };
    return v;
}

}  // namespace engine
