/*
 * Moves a widget between its authored place and a second one as the touch panel comes and goes.
 * OnStart records the authored place; each late frame then compares the panel's presence with the
 * place in force and calls Apply when they differ. The record has to come before the first Apply,
 * which overwrites the values it is taken from.
 */
#include "game/Scripts/UI/TouchPlacement.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UIRect.h"
#include "game/Scripts/Manager/UIManager.h"

namespace game {

void RegisterTouchPlacement(engine::TypeRegistry& types) {
    engine::RegisterComponent<TouchPlacement>(types, "TouchPlacement", [](auto& r) {
        r.Field("touchAnchor", &TouchPlacement::touchAnchor);
        r.Field("touchPosition", &TouchPlacement::touchPosition);
        r.Field("touchScale", &TouchPlacement::touchScale);
        r.Field("keepSize", &TouchPlacement::keepSize);
    });
}

bool TouchControlsShown() {
    if (!UIManager::Exists()) return false;
    const auto& panels = UIManager::Instance().panelDict;
    auto it = panels.find("OperatePanel");
    // An entry that holds a null panel counts as not shown.
    return it != panels.end() && it->second;
}

void TouchPlacement::OnStart() {
    engine::Node& n = GetNode();
    if (auto* rect = n.Find<engine::UIRect>())
        authored_ = {rect->anchorMin, rect->anchorMax,   rect->pivot,
                     rect->sizeDelta, n.LocalPosition(), n.LocalScale()};
    else
        authored_ = {{}, {}, {}, {}, n.LocalPosition(), n.LocalScale()};
    started_ = true;
}

void TouchPlacement::OnLateFrame() {
    // Asked every frame: the touch panel comes and goes with the scenes, shown before or after
    // this widget's panel.
    bool touch = TouchControlsShown();
    // touchPlaced_ starts false, which matches the authored place, so a widget that never meets
    // the touch panel is left untouched.
    if (started_ && touch != touchPlaced_) Apply(touch);
}

void TouchPlacement::Apply(bool touch) {
    touchPlaced_ = touch;
    engine::Node& n = GetNode();
    engine::UIRect* rect = n.Find<engine::UIRect>();
    if (touch) {
        if (rect && !keepSize) {
            rect->SetAnchors(touchAnchor, touchAnchor);
            rect->pivot = {0.5f, 0.5f};
            rect->sizeDelta = {0, 0};
        }
        // Position and scale change with keepSize too; z keeps its authored value in both.
        n.SetLocalPosition({touchPosition.x, touchPosition.y, authored_.position.z});
        n.SetLocalScale({touchScale, touchScale, authored_.scale.z});
        return;
    }
    if (rect) {
        rect->SetAnchors(authored_.anchorMin, authored_.anchorMax);
        rect->pivot = authored_.pivot;
        rect->sizeDelta = authored_.sizeDelta;
    }
    n.SetLocalPosition(authored_.position);
    n.SetLocalScale(authored_.scale);
}

}  // namespace game
