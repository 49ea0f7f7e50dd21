/*
 * Both answers fade the dialog out and then hide its panel; "Yes" also requests the scene change.
 */
#include "game/Scripts/UI/DialogBox/TeachCue.h"

#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/SceneMgr.h"

namespace game {

void RegisterTeachCue(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachCue>(
        types, "TeachCue", [](auto& r) { r.template Field<float>("fadeDuration", &TeachCue::fadeDuration); });
}

void TeachCue::OnClick(const std::string& objName) {
    AudioManager::Instance().PlayFX("BtnClick", true);
    if (objName == "Yes") {
        // DisableMe comes first because it blocks further answers at once, so a second press
        // cannot request another transition while the fade runs.
        DisableMe([this] { HideThisPanel(); });
        SceneMgr::Instance().TransitionToScene("MainMenuScene", "EndlessModeScene");
    } else if (objName == "No") {
        DisableMe([this] { HideThisPanel(); });
    }
}

}  // namespace game
