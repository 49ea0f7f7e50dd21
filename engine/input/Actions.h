#pragma once
// Input actions: an action set (asset) of maps, each with actions and the bindings that tie them to
// device controls, plus control schemes. Actions are evaluated by the InputSystem once per frame,
// before any step, and report the phases started, performed and canceled to their listeners.
//
// Action set description (JSON, version 1):
// {
//   "version": 1, "name": "Controls",
//   "maps": [{
//     "name": "Player", "id": "…",
//     "actions": [{"name": "Move", "id": "…", "type": "value", "expectedControl": "Vector2",
//                  "initialStateCheck": true}],        // type: "button" | "value" | "passThrough"
//     "bindings": [
//       {"id": "…", "path": "<Gamepad>/leftStick", "groups": ";Gamepad", "action": "Move"},
//       {"id": "…", "name": "WASD", "path": "Dpad", "action": "Move", "composite": true},
//       {"id": "…", "name": "left", "path": "<Keyboard>/a", "groups": ";Keyboard&Mouse",
//        "action": "Move", "part": true}]
//   }],
//   "controlSchemes": [{"name": "Gamepad", "bindingGroup": "Gamepad",
//                       "devices": [{"path": "<Gamepad>", "optional": false}]}]
// }
// Composites ("Dpad", "2DVector") take the parts that follow their head: "up", "down", "left",
// "right"; a missing part reads 0, opposite parts cancel, and the result is not normalised.
// Paths: "<Layout>/control" (nested "<Gamepad>/dpad/up"), usages "*/{Submit}", "*/{Cancel}", touch
// wildcards "<Touchscreen>/touch*/position". A layout this engine has no device for (XRController,
// Pen ...) resolves to nothing, without complaint. Groups are ";"-separated; empty entries are kept
// in the stored text and ignored when matching.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Math.h"

namespace engine {

class InputAction;
class InputActionMap;
class InputActionAsset;
class InputSystem;

// A malformed description, or a failed lookup that was asked to throw.
class InputActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* InputActionTypeName(InputActionType type);     // "value", "button", "passThrough"
const char* InputActionPhaseName(InputActionPhase phase);  // "Disabled", "Waiting", "Started" ...

struct InputBinding {
    std::string id, name, path, groups, action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    // As a mask: every field that is set must match (groups: any group in common).
    bool Matches(const InputBinding& binding) const;
    static InputBinding MaskByGroup(std::string group);
};

struct InputControlScheme {
    struct DeviceRequirement {
        std::string path;  // "<Keyboard>"
        bool optional = false;
    };
    std::string name, bindingGroup;
    std::vector<DeviceRequirement> devices;
};

class InputAction {
public:
    struct CallbackContext {
        InputActionPhase phase = InputActionPhase::Waiting;
        InputAction* action = nullptr;
        std::string control;  // device and control that drove it: "Keyboard/d", "Gamepad/leftStick"
        Vec2 value;

        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
        Vec2 ReadVector2() const { return value; }
        float ReadFloat() const { return value.y == 0 ? value.x : value.Length(); }
        bool ReadValueAsButton() const { return ReadFloat() >= 0.5f; }
    };
    using Handler = Callback<void(const CallbackContext&)>;

    // One phase's listeners, called in the order they were added.
    class Event {
    public:
        void Add(Handler handler);
        void Remove(const Handler& handler);  // the last one equal to it; none: nothing
        bool Contains(const Handler& handler) const;
        size_t Count() const { return handlers_.size(); }

    private:
        friend class InputAction;
        std::vector<Handler> handlers_;
    };

    Event started, performed, canceled;

    const std::string& Name() const { return name_; }
    const std::string& Id() const { return id_; }
    InputActionType Type() const { return type_; }
    const std::string& ExpectedControlType() const { return expectedControl_; }
    bool InitialStateCheck() const { return initialStateCheck_; }
    InputActionMap& Map() const { return *map_; }
    std::vector<const InputBinding*> Bindings() const;

    void Enable();
    void Disable();  // cancels an action in progress
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }
    bool InProgress() const {
        return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    }

    // The value of the last evaluation; zero while disabled.
    Vec2 ReadVector2() const { return value_; }
    float ReadFloat() const { return value_.y == 0 ? value_.x : value_.Length(); }
    bool IsPressed() const { return ReadFloat() >= kPressPoint; }

    static constexpr float kPressPoint = 0.5f;

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;
    void Evaluate(InputSystem& system);  // one frame's step; may call listeners
    Vec2 Read(InputSystem& system, std::string& control);
    void Fire(InputActionPhase phase, Event& event);

    // Its own bindings in stored order (composite heads stand for their parts).
    std::vector<size_t> bindingIndices_;
    std::vector<Vec2> lastBindingValues_;  // pass-through: which control changed last

    std::string name_, id_, expectedControl_;
    InputActionType type_ = InputActionType::Value;
    bool initialStateCheck_ = false;
    InputActionMap* map_ = nullptr;
    bool enabled_ = false;
    bool waitForRest_ = false;  // held when enabled without an initial state check
    InputActionPhase phase_ = InputActionPhase::Disabled;
    Vec2 value_;
    std::string control_;
};

class InputActionMap {
public:
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Id() const { return id_; }
    InputActionAsset* Asset() const { return asset_; }
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return actions_; }
    const std::vector<InputBinding>& Bindings() const { return bindings_; }
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    void Enable();
    void Disable();
    bool enabled() const;  // any of its actions enabled

private:
    friend class InputAction;
    friend class InputActionAsset;
    friend class InputSystem;
    InputActionMap() = default;
    void Track();
    // Where a binding's path leads: a device layout (or any, for "*") and a control on it.
    struct Resolved {
        bool none = true;
        bool anyLayout = false;
        std::string layout, control;
    };
    bool BindingActive(size_t index) const;

    std::string name_, id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    std::vector<Resolved> resolved_;
    InputSystem* system_ = nullptr;  // set while the system evaluates this map
};

class InputActionAsset {
public:
    // Parses a description; throws InputActionError naming what is wrong.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view text);
    // As FromJson, but null with `error` set instead of throwing.
    static std::unique_ptr<InputActionAsset> TryFromJson(std::string_view text, std::string& error);
    ~InputActionAsset();

    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return maps_; }
    const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }
    std::vector<const InputBinding*> bindings() const;

    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Move", an id, or "Player/Move".
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    int FindControlSchemeIndex(std::string_view name) const;  // -1 when absent
    // Index among bindings() of the first binding the mask matches (-1: none), with its action.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;
    bool Contains(const InputAction* action) const;
    const std::vector<InputAction*>& Actions() const { return allActions_; }
    auto begin() const { return allActions_.begin(); }
    auto end() const { return allActions_.end(); }

    void Enable();
    void Disable();
    bool enabled() const;

    // Only bindings the mask matches take part (none set: all).
    const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
    void bindingMask(std::optional<InputBinding> mask) { bindingMask_ = std::move(mask); }
    // Only these device layouts ("Keyboard", "Gamepad" ...) take part (none set: all).
    const std::optional<std::vector<std::string>>& devices() const { return devices_; }
    void devices(std::optional<std::vector<std::string>> layouts) { devices_ = std::move(layouts); }

private:
    InputActionAsset() = default;
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> controlSchemes_;
    std::vector<InputAction*> allActions_;
    std::optional<InputBinding> bindingMask_;
    std::optional<std::vector<std::string>> devices_;
};

}  // namespace engine
