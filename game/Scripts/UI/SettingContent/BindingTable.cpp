/*
 * Turns the player's input actions into display rows and lays them out as a four-column table.
 * Rows walks the action map, splits each binding path into device and control, names the control
 * for the reader and collects the names per column. OnCreate puts a header in front and builds one
 * child node per row, with AddCell making the label of each column. Rows is static and touches no
 * node, so the lesson cards can draw on the same text.
 */
#include "game/Scripts/UI/SettingContent/BindingTable.h"

#include <cctype>
#include <map>

#include "engine/core/Reflect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "game/Settings/InputControl/PlayerInputControl.h"

namespace game {

void RegisterBindingTable(engine::TypeRegistry& types) {
    engine::RegisterComponent<BindingTable>(types, "BindingTable", [](auto& r) {
        r.Field("fontSize", &BindingTable::fontSize);
        r.Field("rowHeight", &BindingTable::rowHeight);
        r.Field("headerColor", &BindingTable::headerColor);
        r.Field("textColor", &BindingTable::textColor);
        r.Field("bandColor", &BindingTable::bandColor);
    });
}

namespace {

// "SwitchMeleeWeapon" -> "Switch melee weapon".
std::string Words(const std::string& camel) {
    std::string out;
    for (size_t i = 0; i < camel.size(); ++i) {
        char c = camel[i];
        // The casts matter because the cctype functions are undefined for negative char values.
        // Consecutive capitals are split one by one: "UIBack" gives "U i back".
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) {
            out += ' ';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        }
    }
    return out;
}

// Tries the gamepad names first for a gamepad, then the shared names, then a single character in
// upper case, and last the camel-case split. So "a" gives "A", "leftCtrl" gives "Left ctrl", and
// the gamepad's "leftStick/up", absent from its table, gives "Left stick/up".
std::string ControlName(const std::string& device, const std::string& control) {
    static const std::map<std::string, std::string> names = {{"space", "Space"},
                                                             {"leftArrow", "←"},
                                                             {"rightArrow", "→"},
                                                             {"upArrow", "↑"},
                                                             {"downArrow", "↓"},
                                                             {"leftShift", "Shift"},
                                                             {"enter", "Enter"},
                                                             {"escape", "Esc"},
                                                             {"leftButton", "Left click"},
                                                             {"rightButton", "Right click"},
                                                             {"middleButton", "Middle click"}};
    static const std::map<std::string, std::string> pad = {
        {"buttonSouth", "A"},     {"buttonEast", "B"},         {"buttonWest", "X"},
        {"buttonNorth", "Y"},     {"leftShoulder", "LB"},      {"rightShoulder", "RB"},
        {"leftTrigger", "LT"},    {"rightTrigger", "RT"},      {"start", "Start"},
        {"select", "Select"},     {"leftStick", "Left stick"}, {"rightStick", "Right stick"},
        {"dpad", "D-pad"},        {"dpad/up", "D-pad ↑"},      {"dpad/down", "D-pad ↓"},
        {"dpad/left", "D-pad ←"}, {"dpad/right", "D-pad →"}};
    if (device == "Gamepad")
        if (auto it = pad.find(control); it != pad.end()) return it->second;
    if (auto it = names.find(control); it != names.end()) return it->second;
    if (control.size() == 1)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(control[0]))));
    return Words(control);
}

// "<Keyboard>/a" -> device "Keyboard", control "a"; false for paths without a device.
bool Split(const std::string& path, std::string& device, std::string& control) {
    if (path.size() < 3 || path[0] != '<') return false;
    auto close = path.find(">/");
    if (close == std::string::npos) return false;
    // In "<Keyboard>/a" the bracket closes at index 9, so the device is the 8 characters from
    // index 1 and the control starts at 11. Only the first ">/" splits, so "<Gamepad>/dpad/up"
    // keeps "dpad/up" whole, as the pad table expects.
    device = path.substr(1, close - 1);
    control = path.substr(close + 2);
    return true;
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (auto& p : parts) {
        if (p.empty()) continue;
        // Testing out rather than the loop position keeps a skipped empty part from leaving a
        // leading separator.
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

// The on-screen buttons read touches themselves rather than bindings; this mirrors which player
// operation each one reaches.
const std::map<std::string, std::string>& TouchButtons() {
    static const std::map<std::string, std::string> t = {{"Move", "◀ ▶ buttons"},
                                                         {"LightAttack", "Light button"},
                                                         {"HeavyAttack", "Heavy button"},
                                                         {"Parry", "Parry button"},
                                                         {"Dodge", "Dodge button"},
                                                         {"Jump", "Jump button"},
                                                         {"SwitchMeleeWeapon", "Switch button"},
                                                         {"Medicine", "Medicine button"},
                                                         {"Pause", "Settings button"}};
    return t;
}

}  // namespace

std::vector<BindingTable::Row> BindingTable::Rows() {
    PlayerInputControl controls;
    std::vector<Row> rows;
    const engine::InputActionMap& map = controls.Player().Get();
    for (auto& action : map.Actions()) {
        // Per device kind: plain bindings in order, and composite parts paired up ("A D", "← →").
        std::vector<std::string> keys, pads;
        std::map<std::string, std::vector<std::string>> keyParts, padParts;
        // First-seen order of the part names, shared by both devices. The maps sort by name, which
        // would put "down" before "up".
        std::vector<std::string> partOrder;
        for (auto& b : map.Bindings()) {
            if (b.action != action->Name() || b.isComposite) continue;
            std::string device, control;
            if (!Split(b.path, device, control)) continue;
            // The mouse shares the keyboard column; a binding for a device other than these and
            // the gamepad is dropped.
            const bool keyboard = device == "Keyboard" || device == "Mouse";
            if (!keyboard && device != "Gamepad") continue;
            std::string name = ControlName(device, control);
            if (b.isPartOfComposite) {
                auto& parts = keyboard ? keyParts : padParts;
                if (std::find(partOrder.begin(), partOrder.end(), b.name) == partOrder.end())
                    partOrder.push_back(b.name);
                parts[b.name].push_back(name);
            } else {
                (keyboard ? keys : pads).push_back(name);
            }
        }
        // Parts are paired by index. With left = {A, ←} and right = {D, →}, n is 2 and the passes
        // add "A D" and then "← →", so the cell reads "A D / ← →". This relies on each composite
        // binding the same parts: one without a right part would be paired with the next
        // composite's. Combos follow the plain bindings, wherever they stood in the map.
        for (auto* parts : {&keyParts, &padParts}) {
            size_t n = 0;
            for (auto& [_, list] : *parts) n = std::max(n, list.size());
            for (size_t i = 0; i < n; ++i) {
                std::vector<std::string> combo;
                for (auto& part : partOrder)
                    if (auto it = parts->find(part); it != parts->end() && i < it->second.size())
                        combo.push_back(it->second[i]);
                (parts == &keyParts ? keys : pads).push_back(Join(combo, " "));
            }
        }
        auto touch = TouchButtons().find(action->Name());
        // The raw action name goes in last: the first field holds the worded form, while lookups
        // need the exact name.
        rows.push_back({Words(action->Name()), keys.empty() ? "—" : Join(keys, " / "),
                        pads.empty() ? "—" : Join(pads, " / "),
                        touch == TouchButtons().end() ? "—" : touch->second, action->Name()});
    }
    return rows;
}

void BindingTable::OnCreate() {
    std::vector<Row> rows = Rows();
    // The header takes index 0, which selects headerColor below and moves the first action to row
    // 1.
    rows.insert(rows.begin(), Row{"Action", "Keyboard & mouse", "Gamepad", "Touch", ""});
    for (size_t i = 0; i < rows.size(); ++i) {
        engine::Node* row = GetNode().CreateChild("Row" + std::to_string(i));
        auto* rect = row->AddComponent<engine::UIRect>();
        rect->SetAnchors({0, 1}, {1, 1});
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {0, rowHeight};
        // Rows hang from the parent's top edge and step down by rowHeight: at 50, row 3 sits at
        // -150.
        row->SetLocalPosition({0, -rowHeight * static_cast<float>(i), 0});
        // Odd rows get the band, so the first action has one and the header does not. It is no
        // raycast target, so it does not catch pointer input.
        if (i % 2 == 1) {
            auto* band = row->AddComponent<engine::UIImage>();
            band->color = bandColor;
            band->raycastTarget = false;
        }
        const engine::Color c = i == 0 ? headerColor : textColor;
        AddCell(*row, rows[i].action, 0.02f, 0.24f, c);
        AddCell(*row, rows[i].keyboard, 0.25f, 0.55f, c);
        AddCell(*row, rows[i].gamepad, 0.56f, 0.76f, c);
        AddCell(*row, rows[i].touch, 0.77f, 1.0f, c);
    }
}

void BindingTable::AddCell(engine::Node& row, const std::string& text, float from, float to,
                           engine::Color color) {
    engine::Node* cell = row.CreateChild("Cell");
    auto* rect = cell->AddComponent<engine::UIRect>();
    // The anchors give the cell its share of the row's width and the zero sizeDelta adds nothing
    // to it, so the columns scale with the table.
    rect->SetAnchors({from, 0}, {to, 1});
    rect->sizeDelta = {0, 0};
    auto* label = cell->AddComponent<engine::UILabel>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = engine::UITextAlign::Left;
}

}  // namespace game
