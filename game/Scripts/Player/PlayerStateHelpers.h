#pragma once
// Small shared steps of the player's states.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Body.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game::player_states {

inline Player* AsPlayer(Character* c) {
    return dynamic_cast<Player*>(c);
}

// The snapshot's normalized time when it shows the current record's clip; null otherwise. Marks on
// a clip must not be read from the clip it replaces, which the snapshot shows for a frame.
inline bool ClipTime(const Player& p, float& normalized) {
    const AnimationManagement* am = p.playerAnimation.Get();
    if (!am || !am->IsCurrentClip()) return false;
    normalized = am->stateInfo.normalizedTime;
    return true;
}

// How far the shown play of the current clip has got, 0..1 (see AnimationManagement::PlayFraction);
// read it once ClipTime has said the clip shows.
inline float PlayFraction(const Player& p) {
    return p.playerAnimation ? p.playerAnimation->PlayFraction() : 0.0f;
}

inline std::shared_ptr<AnimationSO> CurrentRecord(const Player& p) {
    return p.playerAnimation ? p.playerAnimation->currentAnimationSO : nullptr;
}

inline void SetDrag(Player& p, float drag) {
    if (p.rb) p.rb->drag = drag;
}

inline void StopBody(Player& p) {
    if (p.rb) p.rb->SetVelocity({0, 0, 0});
}

inline float VerticalSpeed(const Player& p) {
    return p.rb ? p.rb->Velocity().y : 0.0f;
}

// False when a sound or push met a clip that is not current yet: the frame step ends there.
inline bool RunTimedEntries(Player& p, AnimationManagement::PassParts parts) {
    if (!p.playerAnimation) return true;
    return p.playerAnimation->RunTimedEntries(parts, p.rb.Get(), static_cast<float>(p.faceDir));
}

}  // namespace game::player_states
