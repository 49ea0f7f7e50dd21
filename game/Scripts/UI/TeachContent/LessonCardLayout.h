#pragma once
// A lesson card's two arrangements: wide, with the missions in a column beside the controls (for
// the short band above the fight on wide screens), and narrow, with them below (for 4:3, where the
// band is tall and narrow). The band placement above the card decides which; the card's top-left
// corner stays at `corner` (in its parent's units) whatever point the panel places it by.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class LessonCardLayout : public engine::Component {
public:
    engine::Vec2 corner;
    engine::Vec2 wideSize, narrowSize;
    // In each arrangement: the size of the text under the title, and where the blocks below it
    // start (their top-left corners from the card's).
    engine::Vec2 textWide, textNarrow;
    engine::Vec2 controlsWide, controlsNarrow;
    engine::Vec2 missionsWide, missionsNarrow;
    engine::Vec2 lightsWide, lightsNarrow;

    void OnLateFrame() override;
    void Arrange(bool narrow);
    bool Narrow() const { return narrow_; }

private:
    bool arranged_ = false, narrow_ = false;
};

}  // namespace game
