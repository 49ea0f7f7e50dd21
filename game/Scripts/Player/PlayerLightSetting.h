#pragma once
// The player's own light: it goes out when the shadow transition begins (and at death) and comes
// back slowly afterwards, to the intensity it had before.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Light2D;
}

namespace game {

class PlayerLightSetting : public engine::Component {
public:
    engine::Ref<engine::Light2D> playerLight;
    float lightIntensity = 1;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetPlayerLightIntensity(float value);
    void PlayerLightReturn(float duration);
    // The light's intensity now; 0 without a light.
    float Intensity() const;

private:
    engine::Routine LightReturn(float duration);
    std::optional<float> restIntensity_;  // the light's intensity before it first went out
};

}  // namespace game
