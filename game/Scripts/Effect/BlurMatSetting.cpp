/*
 * Sets or clears the material of the image found on creation, depending on
 * SettingManager::openBlurEffect. The setting is read in OnEnable, so a later change shows once
 * the component is enabled again or SetMat or SetMatToNull is called.
 */
#include "game/Scripts/Effect/BlurMatSetting.h"

#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/ui/UIImage.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

void RegisterBlurMatSetting(engine::TypeRegistry& types) {
    engine::RegisterComponent<BlurMatSetting>(types, "BlurMatSetting", [](auto& r) {
        // A material name, made (lit) when no material has it yet.
        r.Custom("mat", [](BlurMatSetting& b, const engine::Json& j, engine::LoadContext&, std::string& err) {
            // The type is tested first because get would throw on a value that is not a string.
            if (!j.is_string() || j.get<std::string>().empty()) {
                err = "expected a material name";
                return false;
            }
            std::string name = j.get<std::string>();
            b.mat = engine::Materials::Find(name);
            // Registered under the same name, so later lookups can find it.
            if (!b.mat) b.mat = engine::Materials::Register(name, "Sprites/Lit");
            return true;
        });
    });
}

void BlurMatSetting::OnCreate() {
    rawImage = Find<engine::UIImage>();
}

void BlurMatSetting::OnEnable() {
    if (SettingManager::openBlurEffect)
        SetMat();
    else
        SetMatToNull();
}

void BlurMatSetting::SetMat() {
    if (rawImage) rawImage->SetMaterial(mat);
}

void BlurMatSetting::SetMatToNull() {
    // Null takes the blur material off; mat keeps it for the next SetMat.
    if (rawImage) rawImage->SetMaterial(nullptr);
}

}  // namespace game
