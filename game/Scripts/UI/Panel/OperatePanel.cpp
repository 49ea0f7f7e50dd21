/*
 * Fades the touch controls' panel in each time it is enabled, using the shared real-time fade and
 * a duration that templates can set.
 */
#include "game/Scripts/UI/Panel/OperatePanel.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterOperatePanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<OperatePanel>(
        types, "OperatePanel", [](auto& r) { r.Field("fadeDuration", &OperatePanel::fadeDuration); });
}

void OperatePanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
}

}  // namespace game
