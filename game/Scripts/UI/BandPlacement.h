#pragma once
// Keeps what it holds in the band of the screen above the fight: from `topLeft` (canvas units from
// the screen's top-left corner) to `right` units short of the right edge (`touchRight` while the
// touch controls show, clear of their pause button), and down to the line where the fighters' heads
// and the minion's bars begin, `fightLine` of the world's view from its top (less `gap`). What it
// holds is laid out at scale 1 within its extent (in this node's units: `contentMin`, the bottom-left
// corner, and `contentSize`); where the band is smaller it shrinks to fit, down to `minScale`. Content
// that can also be arranged narrow and tall (`narrowSize`, beside `contentSize`, with the same
// top-left corner) is told to be (Narrow()) where that fits the band at a larger scale.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Canvas.h"

namespace game {

class BandPlacement : public engine::Component {
public:
    engine::Vec2 topLeft{840, 36};
    float right = 40;
    float touchRight = 200;
    float fightLine = 0.29f;
    float gap = 0;
    engine::Vec2 contentMin{0, -100};
    engine::Vec2 contentSize{100, 100};
    engine::Vec2 narrowSize;  // none: one arrangement only
    float minScale = 0.5f;

    void OnLateFrame() override;

    // The band on the current screen, in canvas units from the screen's top-left corner (y down),
    // and the scale the content was last given.
    engine::Rect Band() const;
    float Scale() const { return scale_; }
    bool Narrow() const { return narrow_; }

private:
    float scale_ = 1;
    bool narrow_ = false;
};

}  // namespace game
