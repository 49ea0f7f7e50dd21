/*
 * Places its node each late frame at its start position plus the camera's travel times factor.
 * Working from the start rather than the last position keeps errors from adding up.
 */
#include "game/Scripts/Effect/ParallaxLayer.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"

namespace game {

void RegisterParallaxLayer(engine::TypeRegistry& types) {
    engine::RegisterComponent<ParallaxLayer>(types, "ParallaxLayer",
                                             [](auto& r) { r.Field("factor", &ParallaxLayer::factor); });
}

void ParallaxLayer::OnStart() {
    startPosition_ = GetNode().LocalPosition();
    if (engine::Camera* cam = engine::Camera::Main()) {
        cameraStart_ = cam->GetNode().WorldPosition();
        hasCamera_ = true;
    }
}

void ParallaxLayer::OnLateFrame() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    engine::Vec3 now = cam->GetNode().WorldPosition();
    // Without a camera at OnStart, the first one seen becomes the reference, so the layer does not
    // jump.
    if (!hasCamera_) {
        cameraStart_ = now;
        hasCamera_ = true;
    }
    // At factor 0.5, a camera 10 units right of its start shifts the layer by 5.
    GetNode().SetLocalPosition({startPosition_.x + (now.x - cameraStart_.x) * factor.x,
                                startPosition_.y + (now.y - cameraStart_.y) * factor.y, startPosition_.z});
}

}  // namespace game
