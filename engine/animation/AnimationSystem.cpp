/*
 * Keeps the players sorted by serial and steps a copy of that list, so a player registered during
 * a step waits for the next one.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/AnimationPlayer.h"

namespace engine {

AnimationSystem& AnimationSystem::Ensure(Engine& engine) {
    return engine.RequireSystem<AnimationSystem>("AnimationSystem");
}

void AnimationSystem::Register(AnimationPlayer* player) {
    Unregister(player);
    // The search needs serials in order, so Unregister above has also dropped entries whose player
    // is gone. With 1 and 3 listed, serial 2 goes in between.
    auto at = std::upper_bound(
        players_.begin(), players_.end(), player->Serial(),
        [](uint64_t serial, auto& p) { return p.GetEvenIfDying() && serial < p.GetEvenIfDying()->Serial(); });
    players_.insert(at, player);
}

void AnimationSystem::Unregister(AnimationPlayer* player) {
    std::erase_if(players_,
                  [player](auto& p) { return !p.GetEvenIfDying() || p.GetEvenIfDying() == player; });
}

void AnimationSystem::OnAnimationStep(float deltaTime) {
    // A player's activation keys may enable or disable other players while this runs.
    stepping_ = players_;
    for (auto& ref : stepping_)
        if (AnimationPlayer* p = ref.Get(); p && p->IsActiveAndEnabled()) p->Step(deltaTime);
    stepping_.clear();
}

}  // namespace engine
