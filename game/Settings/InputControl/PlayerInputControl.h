/*
 * Gives game code typed access to one engine::InputActionAsset: callers ask the wrapper for a
 * view, and the view hands out actions by reference instead of by text lookup. A view holds only
 * the wrapper's address and reads the map and action pointers stored there, so it must not outlive
 * its wrapper and stops working after Dispose. Listeners implement one interface per map and are
 * registered through the matching view. Enable and Disable on a view act on that one map.
 */
#pragma once
// The game's controls as one action set "PlayerInputControl": the "Player" map (fighting) and the
// "UI" map (menus and pointing), with a typed view per map.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/Actions.h"

namespace game {

using InputContext = engine::InputAction::CallbackContext;

// All methods are pure virtual, so a listener has to define the ten of them, with an empty body
// where it has no interest. A new action therefore breaks the build of each listener until it is
// handled.
class IPlayerActions {
public:
    virtual ~IPlayerActions() = default;
    virtual void OnMove(const InputContext& context) = 0;
    virtual void OnLightAttack(const InputContext& context) = 0;
    virtual void OnHeavyAttack(const InputContext& context) = 0;
    virtual void OnParry(const InputContext& context) = 0;
    virtual void OnDodge(const InputContext& context) = 0;
    virtual void OnJump(const InputContext& context) = 0;
    virtual void OnRun(const InputContext& context) = 0;
    virtual void OnSwitchMeleeWeapon(const InputContext& context) = 0;
    virtual void OnMedicine(const InputContext& context) = 0;
    virtual void OnPause(const InputContext& context) = 0;
};

// Separate from IPlayerActions, so a menu class need not define fighting handlers. One object can
// still implement both, as the two share no method name.
class IUIActions {
public:
    virtual ~IUIActions() = default;
    virtual void OnNavigate(const InputContext& context) = 0;
    virtual void OnSubmit(const InputContext& context) = 0;
    virtual void OnCancel(const InputContext& context) = 0;
    virtual void OnPoint(const InputContext& context) = 0;
    virtual void OnClick(const InputContext& context) = 0;
    virtual void OnScrollWheel(const InputContext& context) = 0;
    virtual void OnMiddleClick(const InputContext& context) = 0;
    virtual void OnRightClick(const InputContext& context) = 0;
    virtual void OnTrackedDevicePosition(const InputContext& context) = 0;
    virtual void OnTrackedDeviceOrientation(const InputContext& context) = 0;
};

// An action appears in several places that have to agree: the stored description, the pointer
// member, the view's accessor and the interface method. A name the description lacks shows up only
// at run time, as the constructor's exception.
class PlayerInputControl {
public:
    // Parses the stored description; a missing map or action throws engine::InputActionError.
    PlayerInputControl();
    ~PlayerInputControl();
    // Declaring the copy operations deleted also suppresses the implicit moves, so the object
    // keeps its address, which the views rely on.
    PlayerInputControl(const PlayerInputControl&) = delete;
    PlayerInputControl& operator=(const PlayerInputControl&) = delete;

    static std::string_view Description();  // the stored action set text

    // Views taken earlier are affected too: they go through this object's pointers and test none
    // of them.
    void Dispose();  // destroys the set; the wrapper is unusable afterwards
    void Enable();
    void Disable();

    // Straight to the parsed set.
    const std::optional<engine::InputBinding>& bindingMask() const { return asset->bindingMask(); }
    void bindingMask(std::optional<engine::InputBinding> mask) { asset->bindingMask(std::move(mask)); }
    const std::optional<std::vector<std::string>>& devices() const { return asset->devices(); }
    void devices(std::optional<std::vector<std::string>> layouts) { asset->devices(std::move(layouts)); }
    const std::vector<engine::InputControlScheme>& controlSchemes() const { return asset->controlSchemes(); }
    // Returned by value, so each call gives a new vector; take it once before a loop. The pointers
    // in it are not the caller's to delete.
    std::vector<const engine::InputBinding*> bindings() const { return asset->bindings(); }
    bool Contains(const engine::InputAction* action) const { return asset->Contains(action); }
    auto begin() const { return asset->begin(); }
    auto end() const { return asset->end(); }
    // For an action known only as text at run time. The default asks for no exception on a failed
    // lookup, so the outcome has to be read from the returned pointer.
    engine::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
        return asset->FindAction(actionNameOrId, throwIfNotFound);
    }
    int FindBinding(const engine::InputBinding& bindingMask, engine::InputAction*& action) const {
        return asset->FindBinding(bindingMask, action);
    }

    // A view is a single pointer, cheap to make and copy, and its copies reach the same wrapper.
    // The methods are const because they leave that pointer alone; they still change the map, so a
    // const view is not read-only.
    class PlayerActions {
    public:
        explicit PlayerActions(PlayerInputControl& wrapper) : m_Wrapper(&wrapper) {}
        engine::InputAction& Move() const { return *m_Wrapper->m_Player_Move; }
        engine::InputAction& LightAttack() const { return *m_Wrapper->m_Player_LightAttack; }
        engine::InputAction& HeavyAttack() const { return *m_Wrapper->m_Player_HeavyAttack; }
        engine::InputAction& Parry() const { return *m_Wrapper->m_Player_Parry; }
        engine::InputAction& Dodge() const { return *m_Wrapper->m_Player_Dodge; }
        engine::InputAction& Jump() const { return *m_Wrapper->m_Player_Jump; }
        engine::InputAction& Run() const { return *m_Wrapper->m_Player_Run; }
        engine::InputAction& SwitchMeleeWeapon() const { return *m_Wrapper->m_Player_SwitchMeleeWeapon; }
        engine::InputAction& Medicine() const { return *m_Wrapper->m_Player_Medicine; }
        engine::InputAction& Pause() const { return *m_Wrapper->m_Player_Pause; }
        engine::InputActionMap& Get() const { return *m_Wrapper->m_Player; }
        // Implicit, so a view can be passed where a map reference is wanted.
        operator engine::InputActionMap&() const { return Get(); }  // NOLINT: a view is its map
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }
        void AddCallbacks(IPlayerActions* instance) const;
        void UnregisterCallbacks(IPlayerActions* instance) const;
        void RemoveCallbacks(IPlayerActions* instance) const;
        void SetCallbacks(IPlayerActions* instance) const;

    private:
        PlayerInputControl* m_Wrapper;
    };

    class UIActions {
    public:
        explicit UIActions(PlayerInputControl& wrapper) : m_Wrapper(&wrapper) {}
        engine::InputAction& Navigate() const { return *m_Wrapper->m_UI_Navigate; }
        engine::InputAction& Submit() const { return *m_Wrapper->m_UI_Submit; }
        engine::InputAction& Cancel() const { return *m_Wrapper->m_UI_Cancel; }
        engine::InputAction& Point() const { return *m_Wrapper->m_UI_Point; }
        engine::InputAction& Click() const { return *m_Wrapper->m_UI_Click; }
        engine::InputAction& ScrollWheel() const { return *m_Wrapper->m_UI_ScrollWheel; }
        engine::InputAction& MiddleClick() const { return *m_Wrapper->m_UI_MiddleClick; }
        engine::InputAction& RightClick() const { return *m_Wrapper->m_UI_RightClick; }
        engine::InputAction& TrackedDevicePosition() const { return *m_Wrapper->m_UI_TrackedDevicePosition; }
        engine::InputAction& TrackedDeviceOrientation() const {
            return *m_Wrapper->m_UI_TrackedDeviceOrientation;
        }
        engine::InputActionMap& Get() const { return *m_Wrapper->m_UI; }
        operator engine::InputActionMap&() const { return Get(); }  // NOLINT
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }
        void AddCallbacks(IUIActions* instance) const;
        void UnregisterCallbacks(IUIActions* instance) const;
        void RemoveCallbacks(IUIActions* instance) const;
        void SetCallbacks(IUIActions* instance) const;

    private:
        PlayerInputControl* m_Wrapper;
    };

    PlayerActions Player() { return PlayerActions(*this); }
    UIActions UI() { return UIActions(*this); }

    // Found by name on first use, then taken from the cached position.
    const engine::InputControlScheme& KeyboardMouseScheme();
    const engine::InputControlScheme& GamepadScheme();
    const engine::InputControlScheme& TouchScheme();
    const engine::InputControlScheme& JoystickScheme();
    const engine::InputControlScheme& XRScheme();

    // The one owning pointer among the members. The inline forwards above dereference it without a
    // test, so they need a live set.
    std::unique_ptr<engine::InputActionAsset> asset;

    // The accessors make references from these pointers without testing them, so each has to be
    // filled before its accessor is used.
    engine::InputActionMap* m_Player = nullptr;
    engine::InputAction* m_Player_Move = nullptr;
    engine::InputAction* m_Player_LightAttack = nullptr;
    engine::InputAction* m_Player_HeavyAttack = nullptr;
    engine::InputAction* m_Player_Parry = nullptr;
    engine::InputAction* m_Player_Dodge = nullptr;
    engine::InputAction* m_Player_Jump = nullptr;
    engine::InputAction* m_Player_Run = nullptr;
    engine::InputAction* m_Player_SwitchMeleeWeapon = nullptr;
    engine::InputAction* m_Player_Medicine = nullptr;
    engine::InputAction* m_Player_Pause = nullptr;
    // Plain pointers: being on this list neither owns a listener nor keeps it alive.
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;

    engine::InputActionMap* m_UI = nullptr;
    engine::InputAction* m_UI_Navigate = nullptr;
    engine::InputAction* m_UI_Submit = nullptr;
    engine::InputAction* m_UI_Cancel = nullptr;
    engine::InputAction* m_UI_Point = nullptr;
    engine::InputAction* m_UI_Click = nullptr;
    engine::InputAction* m_UI_ScrollWheel = nullptr;
    engine::InputAction* m_UI_MiddleClick = nullptr;
    engine::InputAction* m_UI_RightClick = nullptr;
    engine::InputAction* m_UI_TrackedDevicePosition = nullptr;
    engine::InputAction* m_UI_TrackedDeviceOrientation = nullptr;
    std::vector<IUIActions*> m_UIActionsCallbackInterfaces;

    // -1 marks a scheme not looked up yet, as 0 is a valid position. A cached position is right
    // only while the set's scheme list keeps its order.
    int m_KeyboardMouseSchemeIndex = -1;
    int m_GamepadSchemeIndex = -1;
    int m_TouchSchemeIndex = -1;
    int m_JoystickSchemeIndex = -1;
    int m_XRSchemeIndex = -1;

private:
    // The index comes in by reference so that the position found can be kept in the caller's
    // member: one that enters as -1 and is found third in the list leaves as 2, ready for the next
    // call.
    const engine::InputControlScheme& Scheme(int& cachedIndex, std::string_view name);
};

}  // namespace game
