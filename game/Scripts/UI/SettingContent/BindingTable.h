#pragma once
// The controls page's table: one row per fighting action with its keyboard and mouse, gamepad and
// touch controls, read from the game's action set so the page never drifts from the bindings.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class BindingTable : public engine::Component {
public:
    float fontSize = 30;
    float rowHeight = 50;
    engine::Color headerColor{0.93f, 0.72f, 0.42f, 1};
    engine::Color textColor{0.93f, 0.9f, 0.84f, 1};
    engine::Color bandColor{1, 1, 1, 0.04f};

    struct Row {
        std::string action, keyboard, gamepad, touch;
        std::string name;  // the action's own name
    };
    // The rows as shown, header excluded.
    static std::vector<Row> Rows();

    void OnCreate() override;

private:
    void AddCell(engine::Node& row, const std::string& text, float from, float to, engine::Color color);
};

}  // namespace game
