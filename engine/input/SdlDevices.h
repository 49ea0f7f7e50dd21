#pragma once
// The SDL game controllers and joysticks the input system has opened; its own, not the engine's.
#include <SDL.h>

#include <string>

#include "engine/input/InputSystem.h"

namespace engine {

struct InputSystem::SdlPad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    GamepadDevice device;
    Vec2 left, right;  // raw, y up
    explicit SdlPad(std::string name) : device(std::move(name)) {}
};

struct InputSystem::SdlStick {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID id = -1;
    JoystickDevice device;
    Vec2 raw;
    explicit SdlStick(std::string name) : device(std::move(name)) {}
};

}  // namespace engine
