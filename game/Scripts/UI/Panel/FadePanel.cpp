/*
 * Plays a scene change's cover as one routine: fade in, first callback, wait, fade out, second
 * callback, hide the panel. Enabling only finds the group, so nothing moves until StartFade is
 * called.
 */
#include "game/Scripts/UI/Panel/FadePanel.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void RegisterFadePanel(engine::TypeRegistry& types) {
    engine::RegisterComponent<FadePanel>(types, "FadePanel", [](auto& r) {
        r.Field("fadeDuration", &FadePanel::fadeDuration);
        r.Field("loadingDuration", &FadePanel::loadingDuration);
    });
}

void FadePanel::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
}

void FadePanel::StartFade(std::function<void()> fadeInCallBack, std::function<void()> fadeOutCallBack) {
    StartRoutine(Run(std::move(fadeInCallBack), std::move(fadeOutCallBack)));
}

// The callbacks are taken by value because the routine outlives the call that started it. With the
// default durations the first runs after about 0.3 seconds, under full cover, and the second after
// about 1.6. Hiding comes last, when no step of the sequence is left.
engine::Routine FadePanel::Run(std::function<void()> fadeInCallBack, std::function<void()> fadeOutCallBack) {
    // Routines are named before they are awaited (see Until in the engine's routines).
    engine::Routine fadeIn = FadeGroupIn(canvasGroup, fadeDuration);
    co_await fadeIn;
    if (fadeInCallBack) fadeInCallBack();
    co_await engine::Seconds(loadingDuration);
    // The new scene's controls work while the cover clears.
    if (canvasGroup) canvasGroup->blocksPointer = false;
    engine::Routine fadeOut = FadeGroupOut(canvasGroup, fadeDuration);
    co_await fadeOut;
    if (fadeOutCallBack) fadeOutCallBack();
    UIManager::Instance().HidePanel("FadePanel");
}

}  // namespace game
