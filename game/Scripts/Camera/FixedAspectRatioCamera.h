#pragma once
// Keeps a camera's viewport at a fixed aspect, centred, with bars above and below or left and right,
// whenever the screen size changes.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Canvas.h"

namespace engine {
class Camera;
}

namespace game {

class FixedAspectRatioCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> targetCamera;
    float targetAspect = 1.7777778f;
    int32_t lastScreenWidth = 0, lastScreenHeight = 0;

    void OnStart() override;
    void OnFrame() override;

    static engine::Rect ViewportFor(float screenAspect, float targetAspect);

private:
    void SetViewport(int w, int h);
    engine::Rect viewport_;  // the one last set
};

}  // namespace game
