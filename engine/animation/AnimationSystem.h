#pragma once
// Steps every enabled animation player in the frame's animation step, in creation order.
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AnimationPlayer;

class AnimationSystem : public System {
public:
    // The engine's animation system (engine::InstallSystems installs it).
    static AnimationSystem& Ensure(Engine& engine);

    void Register(AnimationPlayer* player);
    void Unregister(AnimationPlayer* player);
    size_t PlayerCount() const { return players_.size(); }

    void OnAnimationStep(float deltaTime) override;

private:
    std::vector<Ref<AnimationPlayer>> players_;  // by creation order
    std::vector<Ref<AnimationPlayer>> stepping_;
};

}  // namespace engine
