#pragma once
// A fighter's animation player: plays animation records by cross-fade, keeps a once-per-frame
// snapshot of what the engine's player shows, and remembers which timed sounds and pushes of the
// current record have fired.
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/AnimationPlayer.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/Scripts/DataAssets/AnimationSO.h"

namespace engine {
class Body;
}

namespace game {

class AnimationManagement : public engine::Component {
public:
    engine::Ref<engine::AnimationPlayer> anim;
    std::shared_ptr<AnimationSO> currentAnimationSO;
    engine::AnimationStateInfo stateInfo;
    std::vector<AudioInfo> triggeredAudio;
    std::vector<ShiftTrigger> triggeredShifts;
    // Window edges and marks of the current play that have been raised: window i's start is 2i,
    // its end 2i + 1, mark j is 2 × (number of windows) + j.
    std::vector<int> triggeredEdges;

    // How the current engine plays timed sounds: the game's install points it at the audio service
    // (tests listen here); unset, records are silent.
    static std::function<void(const engine::AudioClipPtr&)>& PlaySound();

    void OnCreate() override;
    void OnFrame() override;

    void ChangeAnimation(const std::shared_ptr<AnimationSO>& newAnimationSO, float crossFadeDuration = 0,
                         float startTimeNormalized = 0);
    const engine::AnimationStateInfo& GetCurrentAnimation();
    void StopAnimation();
    bool IsTransition() const;

    // The clip test: the snapshot shows the current record's clip.
    bool IsCurrentClip() const;
    // Seconds played in the current clip, not wrapped.
    float PlayedSeconds() const { return stateInfo.normalizedTime * stateInfo.length; }
    // How far the shown play has got, 0..1. A clip that does not loop stays at 1 once played out:
    // wrapping it would let a frame step skip the last few percent of every play for good.
    float PlayFraction() const;

    struct PassParts {
        bool sounds = false, pushes = false, windows = false, marks = false;
    };
    // The timed-entry pass for the current record. Returns false when a sound or push entry met a
    // clip that is not current yet: the caller's frame step ends there.
    bool RunTimedEntries(PassParts parts, engine::Body* body, float faceDir);

private:
    // Each edge once, in the first frame whose clip time reaches it, whatever the frame rate.
    void RaiseEdges(const std::shared_ptr<AnimationSO>& so, PassParts parts, float t);
    float lastEdgeTime_ = -1;  // the clip time of the last pass that looked at edges
    // A record whose clip the snapshot already shows plays it anew; until the snapshot's time runs
    // back below `replayedFrom_`, it still shows the old play (held at its end, or fading out).
    // Kept current by whichever reads the snapshot first (the snapshot may be set from outside).
    void SettleReplay() const;
    mutable bool awaitingReplay_ = false;
    float replayedFrom_ = 0;
};

class PlayerAnimation : public AnimationManagement {};
class MinionAnimation : public AnimationManagement {};

}  // namespace game
