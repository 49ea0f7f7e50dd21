/*
 * Shows the endless level number and keeps it current through an event. Enabling fades the panel
 * in, finds the label and subscribes; disabling unsubscribes with the same object and method. The
 * label keeps its authored text until the first event arrives.
 */
#include "game/Scripts/UI/Panel/EndlessPanel.h"

#include <string>

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterEndlessPanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<EndlessPanel>(
        types, "EndlessPanel", [](auto& r) { r.Field("fadeDuration", &EndlessPanel::fadeDuration); });
}

void EndlessPanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
    // Looked up before subscribing, so an update finds the label in place. If it is missing, the
    // lookup logs an error and later updates do nothing.
    levelText = GetControl<engine::UILabel>("Number");
    EventCenter::Instance().AddEventListener(
        Events::EndlessLevelUpdate,
        engine::Callback<void(int)>::Bind(this, &EndlessPanel::UpdateEndlessLevelText));
}

void EndlessPanel::OnDisable() {
    EventCenter::Instance().RemoveEventListener(
        Events::EndlessLevelUpdate,
        engine::Callback<void(int)>::Bind(this, &EndlessPanel::UpdateEndlessLevelText));
}

void EndlessPanel::UpdateEndlessLevelText(int value) {
    if (levelText) levelText->text = std::to_string(value);
}

}  // namespace game
