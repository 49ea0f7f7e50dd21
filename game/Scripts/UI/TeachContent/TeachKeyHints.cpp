/*
 * Builds the table of controls on a lesson card, once, when the component is created. It takes the
 * controls page's rows from BindingTable, picks the ones named in `actions` in that order,
 * shortens their wording and makes one child node per row with three cells. Nothing is rebuilt
 * later, so the fields must hold their values before OnCreate runs.
 */
#include "game/Scripts/UI/TeachContent/TeachKeyHints.h"

#include <algorithm>
#include <map>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/UI/SettingContent/BindingTable.h"

namespace game {

namespace {
// Cards are narrow: the actions go by short names, in both languages.
std::string ShortName(const BindingTable::Row& row) {
    // Keyed by the action's own name, not its displayed text; an action missing here keeps the
    // controls page's wording.
    static const std::map<std::string, std::string> names = {
        {"Move", "Move 移动"},         {"LightAttack", "Light 轻击"},
        {"HeavyAttack", "Heavy 重击"}, {"Parry", "Parry 格挡"},
        {"Dodge", "Dodge 闪避"},       {"Jump", "Jump 跳跃"},
        {"Run", "Run 奔跑"},           {"SwitchMeleeWeapon", "Switch 切换"},
        {"Medicine", "Medicine 药物"}, {"Pause", "Pause 暂停"}};
    auto it = names.find(row.name);
    return it == names.end() ? row.action : it->second;
}

// "Light button" -> "Light": the column's header already says these are on-screen buttons.
std::string TouchName(std::string text) {
    const std::string suffix = " button";
    // The length test comes first because the sizes are unsigned and the subtraction would wrap on
    // a shorter text. "Light button" has 12 characters and the suffix 7, so the comparison starts
    // at 5 and 5 characters stay.
    if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    return text;
}
}  // namespace

void RegisterTeachKeyHints(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachKeyHints>(types, "TeachKeyHints", [](auto& r) {
        r.Field("actions", &TeachKeyHints::actions);
        r.Field("touchButtons", &TeachKeyHints::touchButtons);
        r.Field("fontSize", &TeachKeyHints::fontSize);
        r.Field("rowHeight", &TeachKeyHints::rowHeight);
        r.Field("headerColor", &TeachKeyHints::headerColor);
        r.Field("textColor", &TeachKeyHints::textColor);
        r.Field("chipColor", &TeachKeyHints::chipColor);
    });
}

void TeachKeyHints::OnCreate() {
    // The game can only switch touch on here: a showTouch set beforehand stays true.
    if (GameManager::Exists()) showTouch = showTouch || GameManager::Instance().isMobile;
    std::vector<BindingTable::Row> all = BindingTable::Rows();
    // The header is row 0 of the same list, so it shares the layout code of the rows below it.
    std::vector<BindingTable::Row> rows{{"", "Keys 键鼠", "Pad 手柄", "Touch 触屏", ""}};
    for (size_t a = 0; a < actions.size(); ++a) {
        const std::string& name = actions[a];
        auto it =
            std::find_if(all.begin(), all.end(), [&](const BindingTable::Row& r) { return r.name == name; });
        // A name the action set lacks is skipped without a gap, since rows are placed by their
        // index in `rows`, while touchButtons is still read by the index in `actions`.
        if (it == all.end()) continue;
        BindingTable::Row row = *it;
        row.action = ShortName(row);
        // touchButtons may be shorter than `actions`; an empty string inside it skips one action
        // without shifting the labels after it.
        row.touch =
            a < touchButtons.size() && !touchButtons[a].empty() ? touchButtons[a] : TouchName(row.touch);
        rows.push_back(row);
    }
    // Three columns: the action, the controls of the device in hand (the on-screen buttons on a
    // touch device, else keys and mouse), the gamepad.
    for (size_t i = 0; i < rows.size(); ++i) {
        engine::Node* row = GetNode().CreateChild("Row" + std::to_string(i));
        auto* rect = row->AddComponent<engine::UIRect>();
        rect->SetAnchors({0, 1}, {1, 1});
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = {0, rowHeight};
        // Rows hang from the parent's top edge and count downwards: at a height of 36 the header
        // is at 0 and the next rows at -36 and -72.
        row->SetLocalPosition({0, -rowHeight * static_cast<float>(i), 0});
        const bool header = i == 0;
        const engine::Color c = header ? headerColor : textColor;
        AddCell(*row, rows[i].action, 0.0f, 0.34f, c, false);
        AddCell(*row, showTouch ? rows[i].touch : rows[i].keyboard, 0.35f, 0.68f, c, !header);
        AddCell(*row, rows[i].gamepad, 0.69f, 1.0f, c, !header);
    }
}

void TeachKeyHints::AddCell(engine::Node& row, const std::string& text, float from, float to,
                            engine::Color color, bool chip) {
    engine::Node* cell = row.CreateChild("Cell");
    auto* rect = cell->AddComponent<engine::UIRect>();
    // The vertical margins keep the chips of neighbouring rows apart: in a row 36 high a cell
    // takes 0.84 × 36, about 30, and leaves about 6 between chips.
    rect->SetAnchors({from, 0.08f}, {to, 0.92f});
    rect->sizeDelta = {0, 0};
    if (chip) {
        auto* back = cell->AddComponent<engine::UIImage>();
        back->color = chipColor;
        back->shape = engine::UIImageShape::RoundedRectangle;
        back->cornerRadius = 8;
        back->raycastTarget = false;
    }
    engine::Node* textNode = cell->CreateChild("Text");
    auto* textRect = textNode->AddComponent<engine::UIRect>();
    textRect->SetAnchors({0, 0}, {1, 1});
    // Stretched over the cell but 12 units narrower, so the text keeps off the chip's sides.
    textRect->sizeDelta = {-12, 0};
    auto* label = textNode->AddComponent<engine::UILabel>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = chip ? engine::UITextAlign::Center : engine::UITextAlign::Left;
}

}  // namespace game
