/*
 * Fades a tab page in whenever it is enabled and, on DisableMe, fades it out, calls back and
 * destroys its node. OnEnable has to come first, since it sets the group and the routine handle
 * that DisableMe uses.
 */
#include "game/Scripts/UI/SettingContent/SettingContent.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterSettingContent(engine::TypeRegistry& types) {
    engine::RegisterComponent<SettingContent>(
        types, "SettingContent", [](auto& r) { r.Field("fadeDuration", &SettingContent::fadeDuration); });
}

void SettingContent::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    fadeIn_ = StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
}

void SettingContent::DisableMe(std::function<void()> callback) {
    // Both fades work on the same group, so the fade-in must end before the fade-out starts.
    StopRoutine(fadeIn_);
    StartRoutine(FadeOut(std::move(callback)));
}

engine::Routine SettingContent::FadeOut(std::function<void()> callback) {
    auto fade = FadeGroupOut(canvasGroup, fadeDuration);
    co_await fade;
    if (callback) callback();
    engine::Object::Destroy(&GetNode());
}

}  // namespace game
