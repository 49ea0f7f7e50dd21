/*
 * Fades the player's display in each time it is enabled, again on the shared real-time fade; the
 * duration is a template field.
 */
#include "game/Scripts/UI/Panel/PlayerPanel.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterPlayerPanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerPanel>(
        types, "PlayerPanel", [](auto& r) { r.Field("fadeDuration", &PlayerPanel::fadeDuration); });
}

void PlayerPanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
}

}  // namespace game
