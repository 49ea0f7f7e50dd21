#pragma once
// The burst of a ShaQi break: its particle system is turned toward the side the breaking blow came
// from and played.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleEmitter;
}

namespace game {

class ImpulseEffect : public engine::Component {
public:
    engine::Ref<engine::ParticleEmitter> impulseEffect;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // `angle`: degrees about the vertical axis, −90 or 90.
    void PlayEffect(float angle);
};

}  // namespace game
