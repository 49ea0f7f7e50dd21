/*
 * Plays the click for any control, then acts on the answer: "Yes" requests the quit and leaves the
 * dialog standing, while "No" fades it out before hiding the panel.
 */
#include "game/Scripts/UI/DialogBox/QuitCue.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/AudioManager.h"

namespace game {

void RegisterQuitCue(engine::TypeRegistry& types) {
    engine::RegisterComponent<QuitCue>(
        types, "QuitCue", [](auto& r) { r.template Field<float>("fadeDuration", &QuitCue::fadeDuration); });
}

void QuitCue::OnClick(const std::string& objName) {
    AudioManager::Instance().PlayFX("BtnClick", true);
    if (objName == "Yes")
        engine::Engine::Get().RequestQuit();
    else if (objName == "No")
        DisableMe([this] { HideThisPanel(); });
}

}  // namespace game
