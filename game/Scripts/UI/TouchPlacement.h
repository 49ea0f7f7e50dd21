#pragma once
// A second place for a widget while the touch controls ("OperatePanel") are shown, so that what it
// holds moves out from under the buttons: the rectangle shrinks to the point `touchAnchor` of its
// parent, moved by `touchPosition`, and scales by `touchScale`; with `keepSize` it keeps its anchors,
// pivot and size and only moves to `touchPosition`. When the controls go, the authored rectangle
// comes back.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class UIRect;
}

namespace game {

// Whether the touch controls' panel is up.
bool TouchControlsShown();

class TouchPlacement : public engine::Component {
public:
    engine::Vec2 touchAnchor{0.5f, 0.5f};  // fractions of the parent's rectangle
    engine::Vec2 touchPosition;            // canvas units from that point
    float touchScale = 1;
    bool keepSize = false;

    void OnStart() override;
    void OnLateFrame() override;

    bool TouchPlaced() const { return touchPlaced_; }

private:
    void Apply(bool touch);

    struct Place {
        engine::Vec2 anchorMin, anchorMax, pivot, sizeDelta;
        engine::Vec3 position, scale;
    };
    Place authored_;
    bool started_ = false, touchPlaced_ = false;
};

}  // namespace game
