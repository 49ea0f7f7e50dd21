#include "game/Scripts/Camera/FixedAspectRatioCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"

namespace game {

void RegisterFixedAspectRatioCamera(engine::TypeRegistry& types) {
    engine::RegisterComponent<FixedAspectRatioCamera>(types, "FixedAspectRatioCamera", [](auto& r) {
        r.Field("targetCamera", &FixedAspectRatioCamera::targetCamera);
        r.Field("targetAspect", &FixedAspectRatioCamera::targetAspect);
    });
}

engine::Rect FixedAspectRatioCamera::ViewportFor(float a, float target) {
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(target)),
                               8 * std::numeric_limits<float>::denorm_min());
    if (std::fabs(a - target) < tolerance) return {0, 0, 1, 1};
    if (a < target) {
        float h = a / target;
        return {0, (1 - h) * 0.5f, 1, h};
    }
    float w = target / a;
    return {(1 - w) * 0.5f, 0, w, 1};
}

void FixedAspectRatioCamera::OnStart() {
    if (!targetCamera) targetCamera = Find<engine::Camera>();
    int w = 0, h = 0;
    engine::Camera::ScreenSize(w, h);
    SetViewport(w, h);
}

void FixedAspectRatioCamera::OnFrame() {
    int w = 0, h = 0;
    engine::Camera::ScreenSize(w, h);
    // The camera controller's start step letterboxes after ours and gives a wide screen the whole
    // of it; a viewport that is no longer ours is set again before the frame is drawn.
    bool replaced = targetCamera && targetCamera->rect != viewport_;
    if (w != lastScreenWidth || h != lastScreenHeight || replaced) SetViewport(w, h);
}

void FixedAspectRatioCamera::SetViewport(int w, int h) {
    lastScreenWidth = w;
    lastScreenHeight = h;
    if (!targetCamera || w <= 0 || h <= 0) return;
    viewport_ = ViewportFor(static_cast<float>(w) / static_cast<float>(h), targetAspect);
    targetCamera->rect = viewport_;
}

}  // namespace game
