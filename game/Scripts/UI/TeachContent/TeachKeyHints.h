#pragma once
// The controls a lesson card teaches, one row per action: the keys (on a touch device the on-screen
// buttons instead) and the gamepad buttons, read from the action set so a card never drifts from the
// bindings.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class TeachKeyHints : public engine::Component {
public:
    std::vector<std::string> actions;  // action names of the player's map, in the order shown
    // The on-screen buttons of each action as the touch panel labels them; an action without one
    // falls back to the controls page's name.
    std::vector<std::string> touchButtons;
    float fontSize = 24;
    float rowHeight = 36;
    engine::Color headerColor{0.93f, 0.72f, 0.42f, 1};
    engine::Color textColor{0.93f, 0.9f, 0.84f, 1};
    engine::Color chipColor{1, 1, 1, 0.07f};
    // Decided by the game at start; tests set it.
    bool showTouch = false;

    void OnCreate() override;

private:
    void AddCell(engine::Node& row, const std::string& text, float from, float to, engine::Color color,
                 bool chip);
};

}  // namespace game
