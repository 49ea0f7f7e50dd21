/*
 * Switches a lesson card between its wide and narrow arrangement. Each late frame asks the
 * BandPlacement above the card which one applies, and rearranges only when the answer differs from
 * the one in force. Arranging resizes the card and its text and moves the blocks below.
 */
#include "game/Scripts/UI/TeachContent/LessonCardLayout.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/UI/BandPlacement.h"

namespace game {

void RegisterLessonCardLayout(engine::TypeRegistry& types) {
    engine::RegisterComponent<LessonCardLayout>(types, "LessonCardLayout", [](auto& r) {
        r.Field("corner", &LessonCardLayout::corner);
        r.Field("wideSize", &LessonCardLayout::wideSize);
        r.Field("narrowSize", &LessonCardLayout::narrowSize);
        r.Field("textWide", &LessonCardLayout::textWide);
        r.Field("textNarrow", &LessonCardLayout::textNarrow);
        r.Field("controlsWide", &LessonCardLayout::controlsWide);
        r.Field("controlsNarrow", &LessonCardLayout::controlsNarrow);
        r.Field("missionsWide", &LessonCardLayout::missionsWide);
        r.Field("missionsNarrow", &LessonCardLayout::missionsNarrow);
        r.Field("lightsWide", &LessonCardLayout::lightsWide);
        r.Field("lightsNarrow", &LessonCardLayout::lightsNarrow);
    });
}

void LessonCardLayout::OnLateFrame() {
    engine::Node* parent = GetNode().Parent();
    // With no parent or no band above it, the card is laid out wide.
    BandPlacement* band = parent ? parent->FindInAncestors<BandPlacement>() : nullptr;
    bool narrow = band && band->Narrow();
    // narrow_ starts false, so without arranged_ a card that begins wide would never be laid out.
    if (!arranged_ || narrow != narrow_) Arrange(narrow);
}

void LessonCardLayout::Arrange(bool narrow) {
    arranged_ = true;
    narrow_ = narrow;
    engine::Node& n = GetNode();
    if (auto* rect = n.Find<engine::UIRect>()) {
        engine::Vec2 size = narrow ? narrowSize : wideSize;
        // An unset size would divide by zero below; the card then keeps its own size and pivot.
        if (size.x > 0 && size.y > 0) {
            rect->sizeDelta = size;
            // The pivot that puts the top-left corner at `corner` from where the panel placed it.
            engine::Vec3 at = n.LocalPosition();
            // With the card at (303, 313), corner (103, 413) and size 400 by 200, the pivot is
            // (200 / 400, 1 - 100 / 200) = (0.5, 0.5). At height 400 it becomes (0.5, 0.75), and
            // the top is still 313 + 0.25 × 400 = 413.
            rect->pivot = {(at.x - corner.x) / size.x, 1 - (corner.y - at.y) / size.y};
        }
    }
    // The line of text keeps its place and takes another size (wrapping in two lines when narrow).
    if (engine::Node* text = n.FindChild("Text"))
        if (auto* r = text->Find<engine::UIRect>()) r->sizeDelta = narrow ? textNarrow : textWide;
    auto place = [&](const char* name, engine::Vec2 at) {
        if (engine::Node* child = n.FindChild(name)) child->SetLocalPosition({at.x, at.y, 0});
    };
    place("Controls", narrow ? controlsNarrow : controlsWide);
    place("Missions", narrow ? missionsNarrow : missionsWide);
    place("Lights", narrow ? lightsNarrow : lightsWide);
}

}  // namespace game
