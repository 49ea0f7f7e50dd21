/*
 * Builds the game's input actions from a JSON description held in this source and passes their
 * events on to handler interfaces. The constructor parses the text into an asset and looks up the
 * two maps, "Player" and "UI", with their ten actions each, as pointers that serve until Dispose.
 * The two view classes work on their wrapper's shared lists of registered interfaces: a table
 * pairs each action with one interface method, and the same table drives both subscribing and
 * unsubscribing. Enable, Disable and the scheme getters go through the asset, so they must come
 * before Dispose, as must the removal of callbacks, which needs the actions.
 */
#include "game/Settings/InputControl/PlayerInputControl.h"

#include <algorithm>
#include <array>
#include <string>

namespace game {

namespace {

// The action set as the engine's description format stores it.
constexpr std::string_view kDescription = R"json({
  "version": 1,
  "name": "PlayerInputControl",
  "maps": [
    {
      "name": "Player",
      "id": "0f087b92-026b-418f-a39d-f3596ce324e0",
      "actions": [
        {"name": "Move", "id": "40b314e6-0177-43e1-acdc-14d91b89c1e4", "type": "value", "expectedControl": "Vector2", "initialStateCheck": true},
        {"name": "LightAttack", "id": "4c7338a1-9317-40fc-b692-c3e312095272", "type": "button"},
        {"name": "HeavyAttack", "id": "29b1d40d-467f-46ea-953d-a2232f94665b", "type": "button"},
        {"name": "Parry", "id": "875d4f92-27a0-4815-aca1-31967d565062", "type": "button"},
        {"name": "Dodge", "id": "7839a70d-6505-454e-bf53-0cddce66d443", "type": "button"},
        {"name": "Jump", "id": "2996f8a3-26f8-40a5-a080-c74e911caddb", "type": "button"},
        {"name": "Run", "id": "f881197b-33bf-4c33-98fa-2a1f6bf14496", "type": "button"},
        {"name": "SwitchMeleeWeapon", "id": "58dfd2d7-accf-4c48-ada3-5d0ea8b15bd8", "type": "button"},
        {"name": "Medicine", "id": "179d5c8a-52cf-4248-a543-06ad816dddc5", "type": "button"},
        {"name": "Pause", "id": "33b211c7-bdfc-47d1-9afd-cfc50799de11", "type": "button"}
      ],
      "bindings": [
        {"id": "6ce3fba6-51ea-4cb0-88c7-4165555b11ef", "path": "<Gamepad>/leftStick", "groups": ";Gamepad", "action": "Move"},
        {"id": "f6f85ce9-f286-4c85-9920-0080cd978138", "name": "WASD", "path": "Dpad", "action": "Move", "composite": true},
        {"id": "1445b4db-4472-42cd-8cb9-07f257922651", "name": "left", "path": "<Keyboard>/a", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
        {"id": "8ea0196f-3d1a-4959-8fb8-84787ff53f26", "name": "left", "path": "<Keyboard>/leftArrow", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
        {"id": "521b939e-a102-46fe-b80c-128616f8114e", "name": "right", "path": "<Keyboard>/d", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
        {"id": "891e94fc-7787-4356-a740-7d5bc3a62de3", "name": "right", "path": "<Keyboard>/rightArrow", "groups": ";Keyboard&Mouse", "action": "Move", "part": true},
        {"id": "8b0f0acb-c24d-4587-bed0-dd01025dc27a", "path": "<XRController>/{Primary2DAxis}", "groups": "XR", "action": "Move"},
        {"id": "e1a34821-79d1-4b64-a0bf-453a43071be1", "path": "<Joystick>/stick", "groups": "Joystick", "action": "Move"},
        {"id": "94657793-a347-4c6f-b85d-31f354cc4503", "path": "<Keyboard>/j", "groups": ";Keyboard&Mouse", "action": "LightAttack"},
        {"id": "dc2bde81-1e48-4252-b465-cf333c1fcfef", "path": "<Gamepad>/buttonWest", "groups": ";Gamepad", "action": "LightAttack"},
        {"id": "619cb299-d020-4780-a71a-cbd154de87a2", "path": "<Mouse>/leftButton", "groups": ";Keyboard&Mouse", "action": "LightAttack"},
        {"id": "f2b4278a-f99e-433d-bcaa-cbe2a6c1ede6", "path": "<Keyboard>/k", "groups": ";Keyboard&Mouse", "action": "HeavyAttack"},
        {"id": "d80cf88d-c643-488b-a678-6977beb41c2e", "path": "<Gamepad>/buttonNorth", "groups": ";Gamepad", "action": "HeavyAttack"},
        {"id": "8ff7de6f-d16c-4fc2-b2b5-78d958fcb08f", "path": "<Mouse>/rightButton", "groups": ";Keyboard&Mouse", "action": "HeavyAttack"},
        {"id": "f4ac4d06-4550-459b-97c5-5ae194df2b16", "path": "<Keyboard>/s", "groups": ";Keyboard&Mouse", "action": "Parry"},
        {"id": "b8c75f45-62c3-4081-acdb-5065fa8b1b34", "path": "<Gamepad>/buttonEast", "groups": ";Gamepad", "action": "Parry"},
        {"id": "55f8b595-630c-4a0d-8c02-8797cdc76323", "path": "<Keyboard>/space", "groups": ";Keyboard&Mouse", "action": "Dodge"},
        {"id": "4047cad4-368f-434d-922e-805d87e65e73", "path": "<Gamepad>/rightShoulder", "groups": ";Gamepad", "action": "Dodge"},
        {"id": "b6e07718-d0d1-444b-b43c-55886126ff83", "path": "<Keyboard>/w", "groups": ";Keyboard&Mouse", "action": "Jump"},
        {"id": "cc6cbf7e-101b-4aa6-94b3-a45a4ed4d5d9", "path": "<Gamepad>/buttonSouth", "action": "Jump"},
        {"id": "35b8abe2-6be8-4cd8-9703-e58c96fbd38f", "path": "<Gamepad>/leftShoulder", "groups": ";Gamepad", "action": "Run"},
        {"id": "b06ff16e-78a0-461a-8c5d-72a07e26c776", "path": "<Keyboard>/e", "groups": ";Keyboard&Mouse", "action": "SwitchMeleeWeapon"},
        {"id": "76077180-2f09-4fee-9caf-ddfe0968f5a0", "path": "<Gamepad>/leftTrigger", "groups": ";Gamepad", "action": "SwitchMeleeWeapon"},
        {"id": "d1c2e7d9-e21d-406b-9f65-05063578b6ee", "path": "<Keyboard>/r", "groups": ";Keyboard&Mouse", "action": "Medicine"},
        {"id": "27196e3e-48c3-46bf-bae3-3588814dfcb5", "path": "<Gamepad>/dpad/up", "groups": ";Gamepad", "action": "Medicine"},
        {"id": "61eed10a-93c0-42ba-85ba-1fc7cc6908db", "path": "<Keyboard>/p", "groups": ";Keyboard&Mouse", "action": "Pause"},
        {"id": "a6c35476-a3bf-496c-a2d4-f3a088086d9b", "path": "<Keyboard>/escape", "groups": ";Keyboard&Mouse", "action": "Pause"},
        {"id": "6b530124-bc1d-42fa-aea0-e443d4d6bceb", "path": "<Gamepad>/start", "groups": ";Gamepad", "action": "Pause"}
      ]
    },
    {
      "name": "UI",
      "id": "183f2843-b31b-4604-aad6-847d3a92498e",
      "actions": [
        {"name": "Navigate", "id": "62cc5f05-be13-44e9-987d-79768af85841", "type": "passThrough", "expectedControl": "Vector2"},
        {"name": "Submit", "id": "66df2910-ea9b-4ec6-bfa4-163f14d6ecf8", "type": "button", "expectedControl": "Button"},
        {"name": "Cancel", "id": "7b78f256-acc6-4d4d-a566-83390ea458dc", "type": "button", "expectedControl": "Button"},
        {"name": "Point", "id": "165b6f41-1c79-4d0e-9ec1-090de65c7372", "type": "passThrough", "expectedControl": "Vector2", "initialStateCheck": true},
        {"name": "Click", "id": "8ceda87c-7405-4f53-aa1d-0b18e07dbcfc", "type": "passThrough", "expectedControl": "Button", "initialStateCheck": true},
        {"name": "ScrollWheel", "id": "49249a29-a865-46a6-9626-12897e99e581", "type": "passThrough", "expectedControl": "Vector2"},
        {"name": "MiddleClick", "id": "3e5c7bfe-a3c9-446e-bb95-2547f4bfa4a9", "type": "passThrough", "expectedControl": "Button"},
        {"name": "RightClick", "id": "23584573-1b70-4c3e-95d2-89640efb5639", "type": "passThrough", "expectedControl": "Button"},
        {"name": "TrackedDevicePosition", "id": "472be8a8-5e32-4d2c-9c58-11c062b742e4", "type": "passThrough", "expectedControl": "Vector3"},
        {"name": "TrackedDeviceOrientation", "id": "afefb127-490f-4fda-be17-0046913b78cb", "type": "passThrough", "expectedControl": "Quaternion"}
      ],
      "bindings": [
        {"id": "00a6b4ef-fb10-4abf-845d-1b9c58d98441", "name": "Gamepad", "path": "2DVector", "action": "Navigate", "composite": true},
        {"id": "d6a0c2d3-f652-4850-a1ac-30ccba9d3ad9", "name": "up", "path": "<Gamepad>/leftStick/up", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "404ed0c8-fc70-418d-b02b-316190b42ba4", "name": "up", "path": "<Gamepad>/rightStick/up", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "d3244166-7e4e-47ec-a7bc-f027e03313e5", "name": "down", "path": "<Gamepad>/leftStick/down", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "671a82bc-f7d7-444e-bd43-23d8d36aef59", "name": "down", "path": "<Gamepad>/rightStick/down", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "f6e4c374-64f7-480f-929d-226ccba2eb40", "name": "left", "path": "<Gamepad>/leftStick/left", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "99945ba3-0fd4-4f3e-b411-55b5f0b34578", "name": "left", "path": "<Gamepad>/rightStick/left", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "73b7b081-b4c4-45cf-b480-3011ae8768d9", "name": "right", "path": "<Gamepad>/leftStick/right", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "4d84a5e5-2085-4b73-98db-f205d4d11632", "name": "right", "path": "<Gamepad>/rightStick/right", "groups": ";Gamepad", "action": "Navigate", "part": true},
        {"id": "761fb1d1-0c3f-4b5c-a49a-74e4b934f7d0", "path": "<Gamepad>/dpad", "groups": ";Gamepad", "action": "Navigate"},
        {"id": "e00e37e6-0af5-4a7a-9199-c221bc544707", "name": "Joystick", "path": "2DVector", "action": "Navigate", "composite": true},
        {"id": "9fe40e71-bb38-4cd3-832a-49644852a823", "name": "up", "path": "<Joystick>/stick/up", "groups": "Joystick", "action": "Navigate", "part": true},
        {"id": "26a48dde-232d-4e39-8797-f34f9533321c", "name": "down", "path": "<Joystick>/stick/down", "groups": "Joystick", "action": "Navigate", "part": true},
        {"id": "5823e5c5-4111-4464-b3c2-dc4519a99670", "name": "left", "path": "<Joystick>/stick/left", "groups": "Joystick", "action": "Navigate", "part": true},
        {"id": "893566f3-b9d4-477d-8274-71c30b060d0f", "name": "right", "path": "<Joystick>/stick/right", "groups": "Joystick", "action": "Navigate", "part": true},
        {"id": "e4edda77-1786-4e1a-94b5-5c1a5cae3794", "name": "Keyboard", "path": "2DVector", "action": "Navigate", "composite": true},
        {"id": "96090717-5fbb-4351-9b02-cb5683e95d46", "name": "up", "path": "<Keyboard>/w", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "e4877642-9c90-4fdf-a0a6-ccc711ed9edc", "name": "up", "path": "<Keyboard>/upArrow", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "64067743-51c7-4ad8-95c8-dd4cdad67d08", "name": "down", "path": "<Keyboard>/s", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "44d684c1-5019-4fa2-870d-336c641d545f", "name": "down", "path": "<Keyboard>/downArrow", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "2a0f228d-bd74-4cdc-ba58-db6c677edb63", "name": "left", "path": "<Keyboard>/a", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "8acf16f6-bf26-46d9-a31d-a53b0ac17483", "name": "left", "path": "<Keyboard>/leftArrow", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "112f1372-a48f-465b-9be6-7d54bccf3065", "name": "right", "path": "<Keyboard>/d", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "d13e3788-fb97-4829-beb5-fde84811addc", "name": "right", "path": "<Keyboard>/rightArrow", "groups": "Keyboard&Mouse", "action": "Navigate", "part": true},
        {"id": "569ebd0e-d6e6-4cbd-9a2f-1619bdfed7e4", "path": "*/{Submit}", "groups": "Keyboard&Mouse;Gamepad;Touch;Joystick;XR", "action": "Submit"},
        {"id": "64641624-797b-46c6-84a8-c652683c8302", "path": "*/{Cancel}", "groups": "Keyboard&Mouse;Gamepad;Touch;Joystick;XR", "action": "Cancel"},
        {"id": "4b8a6ec4-9501-4e7b-a932-dfd2f46170a2", "path": "<Mouse>/position", "groups": "Keyboard&Mouse", "action": "Point"},
        {"id": "9b17cbfe-49f0-4d21-a3b8-8f271aa79593", "path": "<Pen>/position", "groups": "Keyboard&Mouse", "action": "Point"},
        {"id": "9e1ff92a-2921-4b60-838e-e8f4b67b3e9c", "path": "<Touchscreen>/touch*/position", "groups": "Touch", "action": "Point"},
        {"id": "acbf5ed0-89f9-4323-b58f-6a163dedf5c2", "path": "<Mouse>/leftButton", "groups": ";Keyboard&Mouse", "action": "Click"},
        {"id": "8b86e3c1-b762-4801-b146-c0a274a74fa2", "path": "<Pen>/tip", "groups": ";Keyboard&Mouse", "action": "Click"},
        {"id": "4aca48a1-f9dd-4ed9-ad22-c6c819923dfe", "path": "<Touchscreen>/touch*/press", "groups": "Touch", "action": "Click"},
        {"id": "74d43376-63d5-4e47-b259-e35d80e9fe86", "path": "<XRController>/trigger", "groups": "XR", "action": "Click"},
        {"id": "6e2daa84-9f3d-4921-aaf8-b5f80a684758", "path": "<Mouse>/scroll", "groups": ";Keyboard&Mouse", "action": "ScrollWheel"},
        {"id": "ca670b3f-fd08-4f6e-ab8c-4b853847e363", "path": "<Mouse>/middleButton", "groups": ";Keyboard&Mouse", "action": "MiddleClick"},
        {"id": "ddca1204-0505-4fa6-96dc-525f74d27d9f", "path": "<Mouse>/rightButton", "groups": ";Keyboard&Mouse", "action": "RightClick"},
        {"id": "0641ca7b-ca43-4faf-8c13-7e83f1eeeee7", "path": "<XRController>/devicePosition", "groups": "XR", "action": "TrackedDevicePosition"},
        {"id": "671eaf08-1d12-4e3c-b3b1-2967854f7a02", "path": "<XRController>/deviceRotation", "groups": "XR", "action": "TrackedDeviceOrientation"}
      ]
    }
  ],
  "controlSchemes": [
    {"name": "Keyboard&Mouse", "bindingGroup": "Keyboard&Mouse", "devices": [{"path": "<Keyboard>", "optional": false}, {"path": "<Mouse>", "optional": false}]},
    {"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>", "optional": false}]},
    {"name": "Touch", "bindingGroup": "Touch", "devices": [{"path": "<Touchscreen>", "optional": false}]},
    {"name": "Joystick", "bindingGroup": "Joystick", "devices": [{"path": "<Joystick>", "optional": false}]},
    {"name": "XR", "bindingGroup": "XR", "devices": [{"path": "<XRController>", "optional": false}]}
  ]
})json";

// Each handler method of an interface, with the action it listens to.
template <class Interface>
using Method = void (Interface::*)(const InputContext&);

// Hooks one method to all three phases of an action, so a button press that is completed and let
// go can call it several times. The method gets nothing but the context to tell the phases apart.
// Nothing here checks for an earlier subscription; AddCallbacks does that through its list.
template <class Interface>
void Subscribe(engine::InputAction& action, Interface* instance, Method<Interface> method) {
    // Bind ties the object and the method together as one value, and that same value goes to the
    // three events. The instance is passed as a raw pointer, so it must outlive the subscription.
    auto handler = engine::InputAction::Handler::Bind(instance, method);
    action.started.Add(handler);
    action.performed.Add(handler);
    action.canceled.Add(handler);
}

// Mirror of Subscribe: it must cover the same three events, or an interface that was taken off
// would still be called for the phase left out.
template <class Interface>
void Unsubscribe(engine::InputAction& action, Interface* instance, Method<Interface> method) {
    // This is a newly made handler, not the object Subscribe added. Removal therefore rests on
    // handlers being matched by instance and method, and both must be the same as at subscribing.
    auto handler = engine::InputAction::Handler::Bind(instance, method);
    action.started.Remove(handler);
    action.performed.Remove(handler);
    action.canceled.Remove(handler);
}

// The size is fixed at ten because both maps have ten actions. An eleventh row in a table does not
// compile until the size is raised, but a missing row does: its entry is filled with null
// pointers, and Subscribe would then be handed a dereferenced null action. Change the size and
// both tables together.
template <class Interface>
using Pairs = std::array<std::pair<engine::InputAction*, Method<Interface>>, 10>;

// Makes the table anew on each call from the view's current actions, so no action address is kept
// between calls. Registering and unregistering both walk it, which keeps the two in step when an
// action is added.
Pairs<IPlayerActions> PlayerPairs(const PlayerInputControl::PlayerActions& v) {
    using Interface = IPlayerActions;
    // All the handler methods have the same signature, so the compiler cannot notice a row that
    // pairs an action with the wrong method; each pair has to be matched by hand. The order of the
    // rows only sets the order of subscribing.
    return Pairs<Interface>{{
        {&v.Move(), &Interface::OnMove},
        {&v.LightAttack(), &Interface::OnLightAttack},
        {&v.HeavyAttack(), &Interface::OnHeavyAttack},
        {&v.Parry(), &Interface::OnParry},
        {&v.Dodge(), &Interface::OnDodge},
        {&v.Jump(), &Interface::OnJump},
        {&v.Run(), &Interface::OnRun},
        {&v.SwitchMeleeWeapon(), &Interface::OnSwitchMeleeWeapon},
        {&v.Medicine(), &Interface::OnMedicine},
        {&v.Pause(), &Interface::OnPause},
    }};
}

}  // namespace

// Gives the same text the constructor parses.
std::string_view PlayerInputControl::Description() {
    // The view points at a constant that lives as long as the program, so a caller may keep it,
    // even past the life of any PlayerInputControl.
    return kDescription;
}

// The text is parsed for each object built. Maps and actions are then found by name, so a name
// changed in the description must be changed here too; the compiler sees only strings and cannot
// link the two.
PlayerInputControl::PlayerInputControl() : asset(engine::InputActionAsset::FromJson(kDescription)) {
    m_Player = asset->FindActionMap("Player", true);
    m_Player_Move = m_Player->FindAction("Move", true);
    m_Player_LightAttack = m_Player->FindAction("LightAttack", true);
    m_Player_HeavyAttack = m_Player->FindAction("HeavyAttack", true);
    m_Player_Parry = m_Player->FindAction("Parry", true);
    m_Player_Dodge = m_Player->FindAction("Dodge", true);
    m_Player_Jump = m_Player->FindAction("Jump", true);
    m_Player_Run = m_Player->FindAction("Run", true);
    m_Player_SwitchMeleeWeapon = m_Player->FindAction("SwitchMeleeWeapon", true);
    m_Player_Medicine = m_Player->FindAction("Medicine", true);
    m_Player_Pause = m_Player->FindAction("Pause", true);

    // Actions are looked up within their own map, so the two maps may reuse a name without a
    // clash. Keys are shared already: "a" on the keyboard is part of Move in the first map and of
    // Navigate in this one.
    m_UI = asset->FindActionMap("UI", true);
    m_UI_Navigate = m_UI->FindAction("Navigate", true);
    m_UI_Submit = m_UI->FindAction("Submit", true);
    m_UI_Cancel = m_UI->FindAction("Cancel", true);
    m_UI_Point = m_UI->FindAction("Point", true);
    m_UI_Click = m_UI->FindAction("Click", true);
    m_UI_ScrollWheel = m_UI->FindAction("ScrollWheel", true);
    m_UI_MiddleClick = m_UI->FindAction("MiddleClick", true);
    m_UI_RightClick = m_UI->FindAction("RightClick", true);
    m_UI_TrackedDevicePosition = m_UI->FindAction("TrackedDevicePosition", true);
    m_UI_TrackedDeviceOrientation = m_UI->FindAction("TrackedDeviceOrientation", true);
}

// Nothing is left to do by hand: asset releases its object in its own destructor, and the action
// pointers are plain pointers that own nothing.
PlayerInputControl::~PlayerInputControl() = default;

// Lets go of the asset early and clears each pointer that was looked up in it, so none is left
// pointing at a released action. A second call does no harm, since it resets and clears what is
// already empty. The lists of registered interfaces and the cached scheme indexes are not touched.
void PlayerInputControl::Dispose() {
    asset.reset();
    m_Player = m_UI = nullptr;
    // The list holds the addresses of the members, not their values, so the assignment in the loop
    // reaches the members themselves. An action added to the constructor needs its entry here as
    // well, or its pointer would keep its old value after Dispose.
    for (auto** a : {&m_Player_Move,
                     &m_Player_LightAttack,
                     &m_Player_HeavyAttack,
                     &m_Player_Parry,
                     &m_Player_Dodge,
                     &m_Player_Jump,
                     &m_Player_Run,
                     &m_Player_SwitchMeleeWeapon,
                     &m_Player_Medicine,
                     &m_Player_Pause,
                     &m_UI_Navigate,
                     &m_UI_Submit,
                     &m_UI_Cancel,
                     &m_UI_Point,
                     &m_UI_Click,
                     &m_UI_ScrollWheel,
                     &m_UI_MiddleClick,
                     &m_UI_RightClick,
                     &m_UI_TrackedDevicePosition,
                     &m_UI_TrackedDeviceOrientation})
        *a = nullptr;
}

// Acts on the asset as a whole rather than on one map. It needs the asset, so it must not be
// called after Dispose.
void PlayerInputControl::Enable() {
    asset->Enable();
}
// Leaves the lists of registered interfaces as they are, so those interfaces need not be added
// again before the next Enable. Like Enable, it needs the asset.
void PlayerInputControl::Disable() {
    asset->Disable();
}

// Finds a scheme by name once and remembers its place in the caller's index member, where -1 means
// not looked up yet. With the schemes kept in the order of the description, "Gamepad" is the
// second of five: the first call stores 1, 1 passes the range check, and later calls skip the
// search.
const engine::InputControlScheme& PlayerInputControl::Scheme(int& cachedIndex, std::string_view name) {
    // cachedIndex is a reference, so this writes to the member the getter passed in. A search that
    // ends in -1 leaves it at -1, and the next call searches again.
    if (cachedIndex == -1) cachedIndex = asset->FindControlSchemeIndex(name);
    // Catches both a name that was not found and a cached index that no longer fits the list,
    // before it is used as a subscript. The size is cast to int so that both sides of the
    // comparison are signed.
    if (cachedIndex < 0 || cachedIndex >= static_cast<int>(asset->controlSchemes().size()))
        throw engine::InputActionError("Cannot find control scheme '" + std::string(name) + "'");
    // The result refers to an element of the asset's own list, so it must not be used once the
    // asset is gone.
    return asset->controlSchemes()[cachedIndex];
}

// The name has to equal the scheme's "name" in the description, not its "bindingGroup", though the
// two are spelled alike in all five schemes. This scheme lists two devices, keyboard and mouse,
// and neither is optional.
const engine::InputControlScheme& PlayerInputControl::KeyboardMouseScheme() {
    return Scheme(m_KeyboardMouseSchemeIndex, "Keyboard&Mouse");
}
// Each getter passes its own index member. Sharing one between two getters would make the second
// return the scheme the first had found.
const engine::InputControlScheme& PlayerInputControl::GamepadScheme() {
    return Scheme(m_GamepadSchemeIndex, "Gamepad");
}
// In the description only the "UI" map has bindings in the Touch group (Submit, Cancel, Point and
// Click); no action of the "Player" map is bound to it.
const engine::InputControlScheme& PlayerInputControl::TouchScheme() {
    return Scheme(m_TouchSchemeIndex, "Touch");
}
// Of the "Player" actions only Move has a binding in this group; in the "UI" map it serves
// Navigate, Submit and Cancel.
const engine::InputControlScheme& PlayerInputControl::JoystickScheme() {
    return Scheme(m_JoystickSchemeIndex, "Joystick");
}
// Last of the five schemes, so index 4 in the description's order. As with Joystick, Move is the
// only "Player" action bound in this group.
const engine::InputControlScheme& PlayerInputControl::XRScheme() {
    return Scheme(m_XRSchemeIndex, "XR");
}

// ---- the "Player" view ----

void PlayerInputControl::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
    // The list belongs to the wrapper, not to the view, so views of the same wrapper see the same
    // registrations. It is also why these methods can be const: they change the wrapper through a
    // pointer and leave the view itself alone.
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    // Null and an interface already listed are ignored without an error. Were a second
    // registration let through, its handlers would be added twice and each input reported twice.
    // The check also keeps the entries unique and non-null, which RemoveCallbacks relies on.
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
    list.push_back(instance);
    // Ten actions with three events each make thirty handlers for one interface.
    for (auto [action, method] : PlayerPairs(*this)) Subscribe(*action, instance, method);
}

// Takes the handlers off the actions but leaves the list alone. SetCallbacks calls it while
// looping over that list, so erasing an entry here would break the loop. Used by itself, it leaves
// the interface listed, and AddCallbacks would then ignore it.
void PlayerInputControl::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
    for (auto [action, method] : PlayerPairs(*this)) Unsubscribe(*action, instance, method);
}

// Undoes AddCallbacks for one interface. The list holds plain pointers, so an interface must be
// removed this way, or replaced through SetCallbacks, before it is destroyed.
void PlayerInputControl::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), instance);
    // An interface that was never added, or was removed before, ends here, and so does null, which
    // AddCallbacks never lists.
    if (it == list.end()) return;
    // One erase is enough because the list has no duplicates. It makes the iterator invalid, so
    // the next step uses the instance pointer instead.
    list.erase(it);
    UnregisterCallbacks(instance);
}

// Makes the given interface the only one registered. Null is allowed and leaves none, since
// AddCallbacks ignores it after the others have been taken off.
void PlayerInputControl::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
    for (IPlayerActions* item : m_Wrapper->m_PlayerActionsCallbackInterfaces) UnregisterCallbacks(item);
    // The list must be empty before AddCallbacks. If the new interface were still in it from
    // before, AddCallbacks would take it as registered and return, although the loop above has
    // just removed its handlers.
    m_Wrapper->m_PlayerActionsCallbackInterfaces.clear();
    AddCallbacks(instance);
}

// ---- the "UI" view ----

namespace {
// The counterpart of PlayerPairs for the second map, with the same fixed size and the same need to
// match each row by hand.
Pairs<IUIActions> UIPairs(const PlayerInputControl::UIActions& v) {
    return Pairs<IUIActions>{{
        {&v.Navigate(), &IUIActions::OnNavigate},
        {&v.Submit(), &IUIActions::OnSubmit},
        {&v.Cancel(), &IUIActions::OnCancel},
        {&v.Point(), &IUIActions::OnPoint},
        {&v.Click(), &IUIActions::OnClick},
        {&v.ScrollWheel(), &IUIActions::OnScrollWheel},
        {&v.MiddleClick(), &IUIActions::OnMiddleClick},
        {&v.RightClick(), &IUIActions::OnRightClick},
        {&v.TrackedDevicePosition(), &IUIActions::OnTrackedDevicePosition},
        {&v.TrackedDeviceOrientation(), &IUIActions::OnTrackedDeviceOrientation},
    }};
}
}  // namespace

// Works as its "Player" twin does, on a list of its own. An object that implements both interfaces
// is added to each view separately, and removing it from one leaves it registered with the other.
void PlayerInputControl::UIActions::AddCallbacks(IUIActions* instance) const {
    auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
    // Adding the same interface again changes nothing, so a caller need not remember whether it
    // has done so.
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
    list.push_back(instance);
    for (auto [action, method] : UIPairs(*this)) Subscribe(*action, instance, method);
}

// Changes only the handlers; keeping the list in step is left to RemoveCallbacks and SetCallbacks.
void PlayerInputControl::UIActions::UnregisterCallbacks(IUIActions* instance) const {
    for (auto [action, method] : UIPairs(*this)) Unsubscribe(*action, instance, method);
}

void PlayerInputControl::UIActions::RemoveCallbacks(IUIActions* instance) const {
    auto& list = m_Wrapper->m_UIActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), instance);
    // Returning here spares a pass over the thirty handlers for an interface that has none
    // registered.
    if (it == list.end()) return;
    list.erase(it);
    UnregisterCallbacks(instance);
}

// Replaces whatever is registered for the "UI" map; interfaces registered for the "Player" map
// keep their handlers.
void PlayerInputControl::UIActions::SetCallbacks(IUIActions* instance) const {
    // The loop is sound because UnregisterCallbacks does not alter the list. It goes through the
    // stored pointers, so each listed interface must still exist at this point.
    for (IUIActions* item : m_Wrapper->m_UIActionsCallbackInterfaces) UnregisterCallbacks(item);
    // Clearing first lets an interface that was already registered be added again with a full set
    // of handlers.
    m_Wrapper->m_UIActionsCallbackInterfaces.clear();
    AddCallbacks(instance);
}

}  // namespace game
