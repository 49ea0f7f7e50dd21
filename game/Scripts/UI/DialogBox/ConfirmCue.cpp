#include "game/Scripts/UI/DialogBox/ConfirmCue.h"

#include "engine/core/Reflect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWidgets.h"
#include "game/Scripts/Manager/UIManager.h"
#include "game/Scripts/UI/Panel/PanelFade.h"

namespace game {

void ConfirmCue::OnEnable() {
    canvasGroup = GetNode().Find<engine::UIGroup>();
    fadeIn_ = StartRoutine(FadeGroupIn(canvasGroup, fadeDuration));
    // Someone on keys or a pad lands on "No", so a stray Submit does not confirm.
    focus_.Open(GetControl<engine::UIButton>("No"));
    engine::UISystem::Get().onCancel.Add(engine::Callback<void()>::Bind(this, &ConfirmCue::OnCancelPressed));
}

void ConfirmCue::OnDisable() {
    focus_.Restore();
    if (auto* ui = engine::UISystem::Find())
        ui->onCancel.Remove(engine::Callback<void()>::Bind(this, &ConfirmCue::OnCancelPressed));
}

void ConfirmCue::DisableMe(std::function<void()> callback) {
    StopRoutine(fadeIn_);
    // Closing: a second answer (another scene change, another quit) must not get through, neither
    // by pointer and Submit (the group) nor by Cancel (the flag).
    closing_ = true;
    if (canvasGroup) canvasGroup->interactable = false;
    focus_.Restore();  // back on the button that opened it while the dialog fades
    StartRoutine(FadeOut(std::move(callback)));
}

engine::Routine ConfirmCue::FadeOut(std::function<void()> callback) {
    auto fade = FadeGroupOut(canvasGroup, fadeDuration);
    co_await fade;
    if (callback) callback();
    engine::Object::Destroy(&GetNode());
}

void ConfirmCue::HideThisPanel() {
    UIManager::Instance().HidePanel(PanelName());
}

}  // namespace game
