/*
 * Scales and moves a UI node so that its content fits the band above the fight. Every late frame
 * recomputes the band from the parent's size, the main camera's viewport and the touch controls,
 * so a resize needs no event. The scale and narrow flag chosen there are kept for the content to
 * read.
 */
#include "game/Scripts/UI/BandPlacement.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/UI/TouchPlacement.h"

namespace game {

void RegisterBandPlacement(engine::TypeRegistry& types) {
    engine::RegisterComponent<BandPlacement>(types, "BandPlacement", [](auto& r) {
        r.Field("topLeft", &BandPlacement::topLeft);
        r.Field("right", &BandPlacement::right);
        r.Field("touchRight", &BandPlacement::touchRight);
        r.Field("fightLine", &BandPlacement::fightLine);
        r.Field("gap", &BandPlacement::gap);
        r.Field("contentMin", &BandPlacement::contentMin);
        r.Field("contentSize", &BandPlacement::contentSize);
        r.Field("narrowSize", &BandPlacement::narrowSize);
        r.Field("minScale", &BandPlacement::minScale);
    });
}

engine::Rect BandPlacement::Band() const {
    engine::Node* parent = GetNode().Parent();
    engine::UIRect* parentRect = parent ? parent->Find<engine::UIRect>() : nullptr;
    // An empty band makes the fit fall to minScale, not zero.
    if (!parentRect) return {};
    engine::Vec2 size = parentRect->Size();
    // The world's view: the camera's viewport, letterboxed on screens narrower than it.
    float viewTop = 0, viewHeight = 1;
    if (engine::Camera* camera = engine::Camera::Main()) {
        viewTop = 1 - (camera->rect.y + camera->rect.h);
        viewHeight = camera->rect.h;
    }
    // Viewport y counts up from the bottom, hence the flip in viewTop: y 0.1, height 0.8 and
    // fightLine 0.29 give 0.1 + 0.232, or 332 of 1000 units.
    float bottom = (viewTop + fightLine * viewHeight) * size.y - gap;
    float x1 = size.x - (TouchControlsShown() ? touchRight : right);
    return {topLeft.x, topLeft.y, std::max(0.0f, x1 - topLeft.x), std::max(0.0f, bottom - topLeft.y)};
}

void BandPlacement::OnLateFrame() {
    engine::UIRect* rect = GetNode().Find<engine::UIRect>();
    if (!rect || contentSize.x <= 0 || contentSize.y <= 0) return;
    engine::Rect band = Band();
    auto fit = [&](engine::Vec2 size) {
        // minScale wins over the band, so content may overflow a very small one.
        return std::clamp(std::min(band.w / size.x, band.h / size.y), minScale, 1.0f);
    };
    scale_ = fit(contentSize);
    // Narrow must gain over 5%: against 0.6 it needs more than 0.63. Ties, as when both sit at
    // minScale, stay wide.
    narrow_ = narrowSize.x > 0 && narrowSize.y > 0 && fit(narrowSize) > scale_ * 1.05f;
    if (narrow_) scale_ = fit(narrowSize);
    // A point at the screen's top-left corner; the content's top-left corner lands on the band's.
    rect->SetAnchors({0, 1}, {0, 1});
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {0, 0};
    engine::Node& n = GetNode();
    n.SetLocalPosition(
        {band.x - contentMin.x * scale_, -band.y - (contentMin.y + contentSize.y) * scale_, 0});
    n.SetLocalScale({scale_, scale_, 1});
}

}  // namespace game
