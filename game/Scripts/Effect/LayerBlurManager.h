#pragma once
// Sets the blur of every sprite on one node layer at once. One per scene: a second one removes
// itself.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class LayerBlurManager : public engine::Component {
public:
    // The scene's manager (the first one made); empty when there is none.
    static LayerBlurManager* Instance();

    void OnCreate() override;
    void OnDestroy() override;

    void SetLayerBlur(const std::string& layerName, float blur, float scaleBoost);
    void ClearLayer(const std::string& layerName) { SetLayerBlur(layerName, 0, 0); }
};

}  // namespace game
