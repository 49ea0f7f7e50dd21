/*
 * Turns device state into named actions with phases and callbacks, and builds the whole set from a
 * JSON text. FromJson checks the text and fills maps, each with one flat list of bindings and a
 * parallel list of parsed paths; actions refer to their bindings by index. Enabling an action asks
 * for its map to be tracked by the input system. Evaluate then combines the bindings through Read,
 * compares the result with the current phase and fires the events. Handlers run inside these calls
 * and may disable the action, so enabled_ is tested again after firing.
 */
#include "engine/input/Actions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Devices.h"
#include "engine/input/InputSystem.h"

namespace engine {

using nlohmann::json;

// The names are the type strings that FromJson accepts. The last return serves a value outside the
// enum.
const char* InputActionTypeName(InputActionType type) {
    switch (type) {
        case InputActionType::Value:
            return "value";
        case InputActionType::Button:
            return "button";
        case InputActionType::PassThrough:
            return "passThrough";
    }
    return "?";
}

const char* InputActionPhaseName(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Disabled:
            return "Disabled";
        case InputActionPhase::Waiting:
            return "Waiting";
        case InputActionPhase::Started:
            return "Started";
        case InputActionPhase::Performed:
            return "Performed";
        case InputActionPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

namespace {

// Empty pieces are skipped, so "A;;B" gives A and B. For "Pad;Touch" the first cut is at 3, the
// second search starts at 4 and takes the rest, and start becomes 10, past the size of 9. The
// views point into the argument's text, which must outlive them.
std::vector<std::string_view> SplitGroups(std::string_view groups) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= groups.size()) {
        size_t semi = groups.find(';', start);
        if (semi == std::string_view::npos) semi = groups.size();
        if (semi > start) out.push_back(groups.substr(start, semi - start));
        start = semi + 1;
    }
    return out;
}

// A device of each layout this engine has, to check binding paths against.
const InputDevice* Prototype(std::string_view layout) {
    static const KeyboardDevice keyboard;
    static const MouseDevice mouse;
    static const GamepadDevice gamepad;
    static const JoystickDevice joystick;
    static const TouchscreenDevice touchscreen;
    static const InputDevice* all[] = {&keyboard, &mouse, &gamepad, &joystick, &touchscreen};
    for (auto* d : all)
        if (d->Layout() == layout) return d;
    return nullptr;
}

// Each name listed here must be the Layout() of a device in Prototype, because the result is used
// without a null test.
bool AnyPrototypeHas(std::string_view control) {
    Vec2 v;
    for (auto layout : {"Keyboard", "Mouse", "Gamepad", "Joystick", "Touchscreen"})
        if (Prototype(layout)->Read(control, v)) return true;
    return false;
}

[[noreturn]] void Fail(const std::string& what) {
    throw InputActionError("input actions: " + what);
}

// An unknown field is an error, so a misspelt optional key such as "group" for "groups" stops the
// load instead of quietly leaving the default.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!j.is_object()) Fail(where + " is not an object");
    for (auto& [key, value] : j.items()) {
        if (std::find_if(allowed.begin(), allowed.end(), [&key = key](const char* a) { return key == a; }) ==
            allowed.end())
            Fail(where + " has an unknown field '" + key + "'");
    }
}

// An absent optional field and an empty string give the same result, so callers test for empty. A
// required field must be present but may be empty; FromJson checks binding paths for that itself.
std::string Text(const json& j, const char* key, const std::string& where, bool required) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) Fail(where + " lacks '" + key + "'");
        return {};
    }
    if (!it->is_string()) Fail(where + ": '" + key + "' is not a string");
    return it->get<std::string>();
}

bool Flag(const json& j, const char* key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_boolean()) Fail(where + ": '" + key + "' is not true or false");
    return it->get<bool>();
}

}  // namespace

// ---- bindings ----

bool InputBinding::Matches(const InputBinding& b) const {
    // This object is the mask and b the binding under test. An empty mask field accepts anything,
    // so a mask with no field set matches every binding.
    if (!id.empty() && id != b.id) return false;
    if (!path.empty() && path != b.path) return false;
    if (!action.empty() && action != b.action) return false;
    if (!name.empty() && name != b.name) return false;
    if (!groups.empty()) {
        // One shared group is enough: the mask "Pad" matches "Keys;Pad". A binding without groups
        // never matches a mask that names one.
        auto mine = SplitGroups(groups);
        auto theirs = SplitGroups(b.groups);
        bool common = std::any_of(mine.begin(), mine.end(), [&](std::string_view g) {
            return std::find(theirs.begin(), theirs.end(), g) != theirs.end();
        });
        if (!common) return false;
    }
    return true;
}

InputBinding InputBinding::MaskByGroup(std::string group) {
    InputBinding mask;
    mask.groups = std::move(group);
    return mask;
}

// ---- actions ----

void InputAction::Event::Add(Handler handler) {
    handlers_.push_back(std::move(handler));
}

// Removes one registration, the most recent equal one, so a handler added twice still runs once
// afterwards. The base() of a reverse iterator refers to the element after it, hence the step by
// one before erasing.
void InputAction::Event::Remove(const Handler& handler) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        if (*it == handler) {
            handlers_.erase(std::next(it).base());
            return;
        }
    }
}

bool InputAction::Event::Contains(const Handler& handler) const {
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
}

// Lists the bindings in map order of their heads, each composite followed by its parts. With
// indices 0 and 5, a composite at 0 and parts at 1 to 4, the result is bindings 0 to 5.
std::vector<const InputBinding*> InputAction::Bindings() const {
    std::vector<const InputBinding*> out;
    for (size_t i : bindingIndices_) {
        out.push_back(&map_->bindings_[i]);
        for (size_t j = i + 1; map_->bindings_[i].isComposite && j < map_->bindings_.size() &&
                               map_->bindings_[j].isPartOfComposite;
             ++j)
            out.push_back(&map_->bindings_[j]);
    }
    return out;
}

// Starts from a clean state; calling it on an enabled action changes nothing, so an input in
// progress isn't cut off. Track comes before the initial read, which needs the map's system_.
void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    value_ = {};
    control_.clear();
    map_->Track();
    waitForRest_ = false;
    lastBindingValues_.assign(bindingIndices_.size(), Vec2{});
    // Without an initial state check a control already held when enabled is not a new input (and a
    // pass-through action waits for the next change).
    if (map_->system_ && !initialStateCheck_) {
        std::string control;
        // For a pass-through action the returned value isn't used, but the call matters: Read
        // stores the present value of each binding in lastBindingValues_, so a held control
        // doesn't count as a change at the first Evaluate.
        Vec2 now = Read(*map_->system_, control);
        if (type_ != InputActionType::PassThrough && now.Length() > 0) waitForRest_ = true;
    }
}

void InputAction::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    // Taken before the phase changes. Canceled handlers then see a zero value and an action that
    // is already disabled, while control_ still names the control that was in use.
    bool inProgress = InProgress();
    value_ = {};
    if (inProgress) Fire(InputActionPhase::Canceled, canceled);
    phase_ = InputActionPhase::Disabled;
    control_.clear();
}

void InputAction::Fire(InputActionPhase phase, Event& event) {
    phase_ = phase;
    CallbackContext ctx{phase, this, control_, value_};
    // Iterates over a copy, since a handler may add or remove handlers. One removed during this
    // loop still gets the current call, and one added waits for the next event.
    auto handlers = event.handlers_;
    for (auto& h : handlers) h(ctx);
}

// Reduces all bindings of the action to one value and the control it came from. Button and value
// actions take the binding with the greatest magnitude; pass-through actions take the one that
// changed since the last call, which makes this method stateful for them.
Vec2 InputAction::Read(InputSystem& system, std::string& control) {
    const auto& bindings = map_->bindings_;
    const auto& resolved = map_->resolved_;
    const auto* layouts = map_->asset_ && map_->asset_->devices() ? &*map_->asset_->devices() : nullptr;
    auto readOne = [&](size_t i, Vec2& out, std::string& source) {
        const auto& r = resolved[i];
        if (r.none || !map_->BindingActive(i)) return false;
        return system.ReadControl(r.layout, r.anyLayout, r.control, layouts, out, source);
    };

    Vec2 best;
    // Below any real length, so the first readable binding is taken even at rest. The later
    // comparison is strict, so on equal magnitudes the earlier binding wins: of 0.3, 0.7 and 0.7
    // the second is chosen.
    float bestMagnitude = -1;
    int changed = -1;
    for (size_t k = 0; k < bindingIndices_.size(); ++k) {
        size_t i = bindingIndices_[k];
        Vec2 v;
        std::string source;
        bool any = false;
        if (bindings[i].isComposite) {
            // Each direction keeps the strongest of its parts, so two keys for "up" held together
            // give 1, not 2. The reported control is that of the strongest part overall.
            float up = 0, down = 0, left = 0, right = 0, strongest = 0;
            for (size_t j = i + 1; j < bindings.size() && bindings[j].isPartOfComposite; ++j) {
                Vec2 p;
                std::string partSource;
                if (!readOne(j, p, partSource)) continue;
                any = true;
                const std::string& part = bindings[j].name;
                // The last case can only be "right", because FromJson rejects other part names.
                float* slot = part == "up" ? &up : part == "down" ? &down : part == "left" ? &left : &right;
                *slot = std::max(*slot, p.x);
                if (p.x > strongest) {
                    strongest = p.x;
                    source = partSource;
                }
            }
            // Opposite directions cancel out: left 1 and right 1 give x = 0. Up and right together
            // give {1, 1}, whose length is about 1.41.
            v = {right - left, up - down};
        } else {
            any = readOne(i, v, source);
        }
        if (!any) {
            if (type_ != InputActionType::PassThrough) continue;
            v = {};  // a control that went away (its pad pulled out) is at rest
        }
        // The comparison is with this binding's own last value, not the action's, so a control
        // held steady doesn't hide another that moves. If several change in one call, each is
        // recorded and the last in binding order sets the value.
        if (type_ == InputActionType::PassThrough && k < lastBindingValues_.size() &&
            !(lastBindingValues_[k] == v)) {
            lastBindingValues_[k] = v;
            changed = static_cast<int>(k);
            best = v;
            control = source;
            continue;
        }
        if (changed < 0 && v.Length() > bestMagnitude) {
            bestMagnitude = v.Length();
            best = v;
            control = source;
        }
    }
    // A pass-through action follows the control that changed last, and otherwise keeps its value.
    if (type_ == InputActionType::PassThrough && changed < 0) {
        // Returning the present value makes Evaluate see no difference, so nothing fires.
        control = control_;
        return value_;
    }
    return best;
}

void InputAction::Evaluate(InputSystem& system) {
    if (!enabled_) return;
    std::string control;
    Vec2 raw = Read(system, control);
    // A control held since before Enable is read as zero until all bindings are at rest once; the
    // next press after that counts as new.
    if (waitForRest_) {
        if (raw.Length() > 0)
            raw = {};
        else
            waitForRest_ = false;
    }
    float magnitude = raw.Length();
    switch (type_) {
        case InputActionType::Button: {
            bool pressed = magnitude >= kPressPoint;
            if (!InProgress() && pressed) {
                value_ = raw;
                control_ = control;
                Fire(InputActionPhase::Started, started);
                // A started handler may have disabled the action. Going on would fire performed
                // and overwrite the Disabled phase.
                if (!enabled_) return;
                Fire(InputActionPhase::Performed, performed);
            } else if (InProgress() && !pressed) {
                value_ = raw;
                Fire(InputActionPhase::Canceled, canceled);
                if (enabled_) phase_ = InputActionPhase::Waiting;
            } else {
                // The value follows the control without an event, both below the press point and
                // while held. The control's name changes only while pressed, so a light touch
                // elsewhere doesn't replace it.
                value_ = raw;
                if (pressed) control_ = control;
            }
            break;
        }
        case InputActionType::Value: {
            bool actuated = magnitude > 0;
            if (!InProgress() && actuated) {
                value_ = raw;
                control_ = control;
                Fire(InputActionPhase::Started, started);
                if (!enabled_) return;
                Fire(InputActionPhase::Performed, performed);
            } else if (InProgress() && actuated) {
                // Performed fires again only when the value differs, so a stick held still raises
                // one event, not one for each evaluation.
                if (!(raw == value_)) {
                    value_ = raw;
                    control_ = control;
                    Fire(InputActionPhase::Performed, performed);
                }
            } else if (InProgress()) {
                value_ = {};
                Fire(InputActionPhase::Canceled, canceled);
                // The canceled handler may have disabled the action, and then its Disabled phase
                // must stay.
                if (enabled_) phase_ = InputActionPhase::Waiting;
            }
            break;
        }
        case InputActionType::PassThrough: {
            // There is no started or canceled here: each change fires performed, the return to
            // zero included. The phase afterwards only tells whether the control is at rest.
            if (!(raw == value_)) {
                value_ = raw;
                control_ = control;
                Fire(InputActionPhase::Performed, performed);
                if (enabled_)
                    phase_ = magnitude > 0 ? InputActionPhase::Performed : InputActionPhase::Waiting;
            }
            break;
        }
    }
}

// ---- maps ----

InputActionMap::~InputActionMap() {
    // The input system was given a raw pointer to this map, so it must be told before the map
    // goes.
    if (system_) system_->Untrack(this);
}

// Does nothing when the map is tracked already or no engine exists; without an engine, actions can
// still be enabled, but the initial read is left out.
void InputActionMap::Track() {
    if (system_ || !Engine::Current()) return;
    InputSystem::Get().Track(this);
}

bool InputActionMap::BindingActive(size_t index) const {
    if (!asset_ || !asset_->bindingMask()) return true;
    const InputBinding& b = bindings_[index];
    if (b.isComposite) return true;  // its parts decide
    return asset_->bindingMask()->Matches(b);
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& a : actions_)
        if (a->name_ == nameOrId || a->id_ == nameOrId) return a.get();
    if (throwIfNotFound)
        throw InputActionError("Cannot find action '" + std::string(nameOrId) + "' in map '" + name_ + "'");
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

// One enabled action is enough, and a map without actions is never enabled.
bool InputActionMap::enabled() const {
    return std::any_of(actions_.begin(), actions_.end(), [](auto& a) { return a->enabled(); });
}

// ---- the asset ----

// Listeners are not told: their owners may be gone by the time a set is destroyed.
InputActionAsset::~InputActionAsset() = default;

std::unique_ptr<InputActionAsset> InputActionAsset::TryFromJson(std::string_view text, std::string& error) {
    try {
        // Only InputActionError becomes a message here; other exceptions, such as a failed
        // allocation, pass through to the caller.
        return FromJson(text);
    } catch (const InputActionError& e) {
        error = e.what();
        return nullptr;
    }
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
    // The last argument turns off the parser's own exceptions, so bad text gives a discarded value
    // and is reported through Fail like the other errors.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) Fail("the description is not valid JSON");
    CheckKeys(root, {"version", "name", "maps", "controlSchemes"}, "the description");
    // The field is looked for first because operator[] on a non-const json object would insert a
    // missing key.
    if (!root.contains("version") || root["version"] != 1) Fail("the description is not of version 1");

    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->name_ = Text(root, "name", "the description", false);
    std::set<std::string> ids;
    // Ids share one space across the maps, actions and bindings of the asset, so an action can't
    // reuse a map's id. Absent ids are not compared.
    auto claimId = [&](const std::string& id, const std::string& where) {
        if (id.empty()) return;
        if (!ids.insert(id).second) Fail(where + " repeats the id '" + id + "'");
    };

    if (root.contains("maps") && !root["maps"].is_array()) Fail("'maps' is not a list");
    for (const json& jm : root.value("maps", json::array())) {
        CheckKeys(jm, {"name", "id", "actions", "bindings"}, "a map");
        std::unique_ptr<InputActionMap> map(new InputActionMap());
        map->name_ = Text(jm, "name", "a map", true);
        std::string where = "map '" + map->name_ + "'";
        if (asset->FindActionMap(map->name_)) Fail(where + " appears twice");
        map->id_ = Text(jm, "id", where, false);
        claimId(map->id_, where);
        // The maps and actions hold plain pointers back to their owners. These stay good when the
        // unique_ptrs are moved into the lists, as the objects themselves don't move.
        map->asset_ = asset.get();

        for (const json& ja : jm.value("actions", json::array())) {
            CheckKeys(ja, {"name", "id", "type", "expectedControl", "initialStateCheck"},
                      where + ": an action");
            auto action = std::make_unique<InputAction>();
            action->name_ = Text(ja, "name", where + ": an action", true);
            std::string awhere = where + ", action '" + action->name_ + "'";
            if (map->FindAction(action->name_)) Fail(awhere + " appears twice");
            action->id_ = Text(ja, "id", awhere, false);
            claimId(action->id_, awhere);
            std::string type = Text(ja, "type", awhere, true);
            if (type == "value")
                action->type_ = InputActionType::Value;
            else if (type == "button")
                action->type_ = InputActionType::Button;
            else if (type == "passThrough")
                action->type_ = InputActionType::PassThrough;
            else
                Fail(awhere + " has the unknown type '" + type + "'");
            action->expectedControl_ = Text(ja, "expectedControl", awhere, false);
            action->initialStateCheck_ = Flag(ja, "initialStateCheck", awhere);
            action->map_ = map.get();
            map->actions_.push_back(std::move(action));
        }

        InputAction* composite = nullptr;  // the action of the composite head being filled
        for (const json& jb : jm.value("bindings", json::array())) {
            CheckKeys(jb, {"id", "name", "path", "groups", "action", "composite", "part"},
                      where + ": a binding");
            InputBinding b;
            b.path = Text(jb, "path", where + ": a binding", true);
            std::string bwhere = where + ", binding '" + b.path + "'";
            b.id = Text(jb, "id", bwhere, false);
            claimId(b.id, bwhere);
            b.name = Text(jb, "name", bwhere, false);
            b.groups = Text(jb, "groups", bwhere, false);
            b.action = Text(jb, "action", bwhere, false);
            b.isComposite = Flag(jb, "composite", bwhere);
            b.isPartOfComposite = Flag(jb, "part", bwhere);
            if (b.isComposite && b.isPartOfComposite) Fail(bwhere + " is both a composite and a part");

            InputAction* action = b.action.empty() ? nullptr : map->FindAction(b.action);
            if (!b.action.empty() && !action) Fail(bwhere + " names the unknown action '" + b.action + "'");

            // A composite head has no control of its own and keeps the default entry; it is stored
            // all the same, so that resolved_ and bindings_ share their indices.
            InputActionMap::Resolved r;
            if (b.isComposite) {
                if (b.path != "Dpad" && b.path != "2DVector")
                    Fail(bwhere + " is of an unknown composite kind");
                composite = action;
            } else {
                if (b.isPartOfComposite) {
                    // Parts must follow their head without a gap, because Read and Bindings walk
                    // forward from the head and stop at the first binding that is not a part.
                    if (map->bindings_.empty() ||
                        !(map->bindings_.back().isComposite || map->bindings_.back().isPartOfComposite))
                        Fail(bwhere + " is a part without a composite before it");
                    if (b.name != "up" && b.name != "down" && b.name != "left" && b.name != "right")
                        Fail(bwhere + " is a part named '" + b.name + "', not up, down, left or right");
                    // A part may leave its action out or repeat that of its head.
                    if (action && action != composite)
                        Fail(bwhere + " belongs to another action than its composite");
                }
                if (b.path.empty()) Fail(bwhere + " has an empty path");
                // Only the first slash splits the path, so the control may contain more. In
                // "<Gamepad>/a/b" it is at 9: the device is "<Gamepad>", the control "a/b", and
                // cutting the brackets takes 9 - 2 = 7 characters, "Gamepad".
                size_t slash = b.path.find('/');
                if (slash == std::string::npos || slash + 1 >= b.path.size())
                    Fail(bwhere + " is not of the form <Device>/control");
                std::string device = b.path.substr(0, slash);
                r.control = b.path.substr(slash + 1);
                if (device == "*") {
                    r.anyLayout = true;
                    r.none = false;
                    if (!AnyPrototypeHas(r.control))
                        Log::Warning("input binding '{}' names no control of any device", b.path);
                } else if (device.size() > 2 && device.front() == '<' && device.back() == '>') {
                    r.layout = device.substr(1, device.size() - 2);
                    if (const InputDevice* proto = Prototype(r.layout)) {
                        Vec2 v;
                        // Read on the prototype returns false for a control the layout lacks. That
                        // is only a warning: the binding stays listed, but its none flag makes the
                        // action's Read pass over it.
                        r.none = !proto->Read(r.control, v);
                        if (r.none)
                            Log::Warning("input binding '{}' names no control of a {}", b.path, r.layout);
                    }  // a device this machine does not have: resolves to nothing
                } else {
                    Fail(bwhere + " is not of the form <Device>/control");
                }
            }
            // A plain binding ends the run of a composite; a part leaves the head's action in
            // place for the parts after it.
            if (!b.isPartOfComposite) composite = b.isComposite ? action : nullptr;
            // The size before the push is the index this binding is about to get, so the order of
            // these lines matters. Parts are left out, as they are reached through their head and
            // would otherwise count twice.
            if (action && !b.isPartOfComposite) action->bindingIndices_.push_back(map->bindings_.size());
            map->bindings_.push_back(std::move(b));
            map->resolved_.push_back(std::move(r));
        }
        asset->maps_.push_back(std::move(map));
    }

    if (root.contains("controlSchemes") && !root["controlSchemes"].is_array())
        Fail("'controlSchemes' is not a list");
    for (const json& js : root.value("controlSchemes", json::array())) {
        CheckKeys(js, {"name", "bindingGroup", "devices"}, "a control scheme");
        InputControlScheme s;
        s.name = Text(js, "name", "a control scheme", true);
        std::string where = "control scheme '" + s.name + "'";
        if (asset->FindControlSchemeIndex(s.name) >= 0) Fail(where + " appears twice");
        s.bindingGroup = Text(js, "bindingGroup", where, false);
        for (const json& jd : js.value("devices", json::array())) {
            CheckKeys(jd, {"path", "optional"}, where + ": a device");
            s.devices.push_back({Text(jd, "path", where + ": a device", true), Flag(jd, "optional", where)});
        }
        asset->controlSchemes_.push_back(std::move(s));
    }

    // Gathered once everything has been read, in map order and then action order. The pointers
    // don't own the actions; the maps do.
    for (auto& m : asset->maps_)
        for (auto& a : m->actions_) asset->allActions_.push_back(a.get());
    return asset;
}

std::vector<const InputBinding*> InputActionAsset::bindings() const {
    std::vector<const InputBinding*> out;
    for (auto& m : maps_)
        for (auto& b : m->bindings_) out.push_back(&b);
    return out;
}

// The first map whose name or id fits wins. Without the test for an empty id, looking up an empty
// string would find any map that has none.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& m : maps_)
        if (m->name_ == nameOrId || (!m->id_.empty() && m->id_ == nameOrId)) return m.get();
    if (throwIfNotFound)
        throw InputActionError("Cannot find action map '" + std::string(nameOrId) + "' in '" + name_ + "'");
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // "Map/Action" is split at the first slash and looks in that map alone. Without a slash the
    // maps are searched in order, so of two actions with the same name the one in the earlier map
    // is found.
    auto slash = nameOrId.find('/');
    if (slash != std::string_view::npos) {
        if (auto* m = FindActionMap(nameOrId.substr(0, slash)))
            if (auto* a = m->FindAction(nameOrId.substr(slash + 1))) return a;
    } else {
        for (auto& m : maps_)
            if (auto* a = m->FindAction(nameOrId)) return a;
    }
    if (throwIfNotFound)
        throw InputActionError("Cannot find action '" + std::string(nameOrId) + "' in '" + name_ + "'");
    return nullptr;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < controlSchemes_.size(); ++i)
        if (controlSchemes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index counts through all maps and equals the position in bindings(): with 3 bindings in the
// first map, the second binding of the next map is 4. The action is null for a match that names
// none, such as a part that leaves it out, so callers must test the index and the action
// separately.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    int index = 0;
    for (auto& m : maps_) {
        for (auto& b : m->bindings_) {
            if (mask.Matches(b)) {
                action = b.action.empty() ? nullptr : m->FindAction(b.action);
                return index;
            }
            ++index;
        }
    }
    action = nullptr;
    return -1;
}

bool InputActionAsset::Contains(const InputAction* action) const {
    // Compares addresses only, so a null or foreign pointer simply gives false.
    return std::find(allActions_.begin(), allActions_.end(), action) != allActions_.end();
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled(); });
}

}  // namespace engine
