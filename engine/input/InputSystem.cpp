/*
 * Gathers keyboard, mouse, touch, pad and joystick state once a frame and runs the tracked maps'
 * actions on it. SDL events reach the devices through a handler registered with the platform,
 * while scripts set the same devices directly. OnPlatformEvents then latches that state with
 * BeginFrame before Evaluate, whose actions can call ReadControl to merge devices. Maps are held
 * as raw pointers, so Track and Untrack must keep the list in step with their lifetimes.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/SdlDevices.h"
#include "engine/platform/Platform.h"

namespace engine {

// Devices start out connected, so the virtual ones are unplugged here to stay out of Devices()
// until a setter plugs them in.
InputSystem::InputSystem() {
    virtualGamepad_.Unplug();
    secondGamepad_.Unplug();
    virtualJoystick_.Unplug();
}

// Surviving maps lose their back pointer, so none refers to a destroyed system.
InputSystem::~InputSystem() {
    OnShutdown();
    for (auto* m : maps_)
        if (m) m->system_ = nullptr;
}

InputSystem* InputSystem::Find() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<InputSystem>() : nullptr;
}

InputSystem& InputSystem::Get() {
    return Engine::Get().RequireSystem<InputSystem>("InputSystem");
}

void InputSystem::ConnectPlatform(Platform& platform) {
    // A later call is ignored until OnShutdown clears the pointer.
    if (platform_) return;
    platform_ = &platform;
    platformHandler_ = platform.AddEventHandler([this](const SDL_Event& e) { HandleSdlEvent(e); });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        sdlControllers_ = true;  // pads already plugged in arrive as device-added events
    } else {
        Log::Warning("Input: no game controllers ({})", SDL_GetError());
    }
}

// Handles are closed before the subsystem quits. Cleared lists and flags make a second run, as
// from the destructor, do nothing.
void InputSystem::OnShutdown() {
    for (auto& p : sdlPads_) SDL_GameControllerClose(p->controller);
    for (auto& s : sdlSticks_) SDL_JoystickClose(s->joystick);
    sdlPads_.clear();
    sdlSticks_.clear();
    if (sdlControllers_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        sdlControllers_ = false;
    }
    if (platform_) {
        platform_->RemoveEventHandler(platformHandler_);
        platform_ = nullptr;
    }
}

std::vector<InputDevice*> InputSystem::Devices() {
    std::vector<InputDevice*> out{&keyboard_, &mouse_, &touchscreen_};
    if (virtualGamepad_.Connected()) out.push_back(&virtualGamepad_);
    if (secondGamepad_.Connected()) out.push_back(&secondGamepad_);
    for (auto& p : sdlPads_) out.push_back(&p->device);
    if (virtualJoystick_.Connected()) out.push_back(&virtualJoystick_);
    for (auto& s : sdlSticks_) out.push_back(&s->device);
    return out;
}

int InputSystem::GamepadCount() {
    return static_cast<int>(sdlPads_.size()) + (virtualGamepad_.Connected() ? 1 : 0) +
           (secondGamepad_.Connected() ? 1 : 0);
}

bool InputSystem::ReadControl(const std::string& layout, bool anyLayout, const std::string& control,
                              const std::vector<std::string>* layouts, Vec2& out, std::string& source) {
    bool found = false;
    // Starting below zero lets a control at rest (length 0) still supply a value and source.
    // Lengths 0.4 and 0.9 pick the second; on a tie the earlier device stays.
    float best = -1;
    for (InputDevice* d : Devices()) {
        if (!anyLayout && d->Layout() != layout) continue;
        if (layouts && std::find(layouts->begin(), layouts->end(), d->Layout()) == layouts->end()) continue;
        Vec2 v;
        if (!d->Read(control, v)) continue;
        found = true;
        if (v.Length() > best) {
            best = v.Length();
            out = v;
            source = d->Name() + "/" + control;
        }
    }
    return found;
}

void InputSystem::Track(InputActionMap* map) {
    map->system_ = this;
    maps_.push_back(map);
}

void InputSystem::Untrack(InputActionMap* map) {
    map->system_ = nullptr;
    for (auto& m : maps_)
        if (m == map) m = nullptr;
    // During evaluation the slot is only nulled, because erasing would shift the indexes Evaluate
    // is using.
    if (!evaluating_) std::erase(maps_, nullptr);
}

void InputSystem::OnPlatformEvents() {
    // Every device, connected or not: a pad pulled out keeps nothing for the frame after.
    keyboard_.BeginFrame();
    mouse_.BeginFrame();
    touchscreen_.BeginFrame();
    virtualGamepad_.BeginFrame();
    secondGamepad_.BeginFrame();
    virtualJoystick_.BeginFrame();
    for (auto& p : sdlPads_) p->device.BeginFrame();
    for (auto& s : sdlSticks_) s->device.BeginFrame();
    // When several devices were pressed in one frame, the last in Devices() order wins.
    for (InputDevice* d : Devices())
        if (d->PressedSinceLastLook() && d != &secondGamepad_) lastUsedLayout_ = d->Layout();
    Evaluate();
}

void InputSystem::ConsumeHeld() {
    for (InputDevice* d : Devices()) d->Consume();
}

void InputSystem::Evaluate() {
    evaluating_ = true;
    // Listeners may enable, disable or destroy maps; a map is looked up again before each action.
    for (size_t i = 0; i < maps_.size(); ++i) {
        for (size_t a = 0; maps_[i] && a < maps_[i]->actions_.size(); ++a)
            maps_[i]->actions_[a]->Evaluate(*this);
    }
    evaluating_ = false;
    std::erase(maps_, nullptr);
}

}  // namespace engine
