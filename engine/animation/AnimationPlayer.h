#pragma once
// Plays a node's clips on its skeleton. The clips are the player's states, named like the clips.
//
// Timing, all in the animation step of the frame (after OnFrame and the routines):
// - a cross-fade requested during a frame starts at that frame's animation step; its duration is a
//   fraction of the current clip's length, and 0 switches in that step;
// - the snapshot (GetCurrentStateInfo) keeps naming the old state while a fade runs and names the
//   new one once the step that completes the fade is over, i.e. from the next frame;
// - normalized time is not wrapped; a clip that does not loop holds its last pose;
// - activation belongs to the newest clip from the start of its fade: nodes it does not drive go
//   back to how they were when the player was set up, and a step passing a key applies it even when
//   it passes several.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatedColor.h"
#include "engine/animation/Clip.h"
#include "engine/core/Component.h"

namespace engine {

// What layer 0 shows.
struct AnimationStateInfo {
    std::string name;
    float normalizedTime = 0;  // plays so far: 1.5 is one and a half
    float length = 0;          // seconds
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

class AnimationPlayer : public Component {
public:
    AnimationPlayer();
    ~AnimationPlayer() override;

    // Authored (the data form also takes "clips": a list of clip resource paths).
    float speed = 1;           // multiplies scaled time; 0 freezes time and pose; below 0 counts as 0
    std::string defaultState;  // played on enable; empty: the first clip

    // Adds a clip as a state; fails (error names the clip's file and the bone) when one of its
    // tracks names no bone below this node. A clip of an existing name replaces that state.
    bool AddClip(std::shared_ptr<const Clip> clip, std::string& error);
    bool AddClip(std::shared_ptr<const Clip> clip);  // logs the error
    bool HasState(const std::string& name) const { return StateIndex(name) >= 0; }
    std::vector<std::string> StateNames() const;
    const Clip* GetClip(const std::string& name) const;

    // Cross-fades layer 0 to a state. A name that is no state logs a warning and changes nothing.
    // Fading to the state the running fade already goes to changes nothing; fading to the state that
    // plays restarts it.
    void CrossFade(const std::string& state, float normalizedDuration);
    void Play(const std::string& state) { CrossFade(state, 0); }

    AnimationStateInfo GetCurrentStateInfo() const;
    bool IsInTransition() const { return fading_; }
    float TransitionWeight() const;            // 0..1 of the running fade, 0 without one
    const std::string& NextStateName() const;  // the state a running fade goes to, "" without one

    // Poses the skeleton (and its activation) as `state` stands `seconds` into a play, without
    // touching what plays. For tools that render clips frame by frame.
    bool SampleInto(const std::string& state, float seconds);

    // One animation step (the animation system calls it with scaled frame time).
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    uint64_t Serial() const { return serial_; }  // creation order, which steps follow

private:
    struct Channel;
    struct Target;
    struct ActiveTarget;
    struct State;
    struct Playing {
        int state = -1;
        double time = 0;  // seconds, unwrapped
    };

    int StateIndex(const std::string& name) const;
    int TargetFor(Node* bone);
    int ChannelFor(int target, TrackProperty property, float rest);
    void Restart();
    bool StartFade(int state, float normalizedDuration);
    void Sample(const Playing& p, std::vector<float>& out) const;
    void SampleNow(std::vector<float>& out);
    void ApplyPose(const std::vector<float>& values);
    void ApplyActivationAt(int state, float localTime);
    void ApplyCrossedKeys(const Playing& p, double from, double to);
    void SetActive(int target, bool active);

    std::vector<State> states_;
    std::vector<Channel> channels_;
    std::vector<Target> targets_;
    std::vector<ActiveTarget> activeTargets_;
    Playing current_, next_;
    bool fading_ = false;
    bool fromFrozen_ = false;  // an interrupted fade blends on from the pose it had reached
    double fadeElapsed_ = 0, fadeDuration_ = 0;
    int pendingState_ = -1;
    float pendingDuration_ = 0;
    std::vector<float> pose_, scratch_, frozen_;
    uint64_t serial_;
    class AnimationSystem* system_ = nullptr;
};

}  // namespace engine
