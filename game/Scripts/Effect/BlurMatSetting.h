#pragma once
// Puts the blur material on a full-screen image while motion blur is switched on.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class UIImage;
}  // namespace engine

namespace game {

class BlurMatSetting : public engine::Component {
public:
    std::shared_ptr<engine::Material> mat;
    engine::Ref<engine::UIImage> rawImage;

    void OnCreate() override;
    void OnEnable() override;

    void SetMat();
    void SetMatToNull();
};

}  // namespace game
