/*
 * Plays named clips on the bones below a node and blends from one clip to another. Binding a clip
 * maps its float tracks to a channel list shared by every clip, so a pose is a flat vector that
 * can be sampled, mixed and written to the bones. Activation tracks stay outside the blend: a step
 * switches nodes by the keys it crosses, and a newly started clip sets them all outright. A fade
 * request is only noted, and the next step takes it up after moving time on and before sampling.
 */
#include "engine/animation/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {
constexpr int kPropertyCount = 9;
constexpr double kFadeEpsilon = 1e-6;  // float frame times summed over a fade
uint64_t g_nextSerial = 1;

// Relies on the colour components being the last values of the enum.
bool IsColor(TrackProperty p) {
    return p >= TrackProperty::ColorR;
}
}  // namespace

// One animated number, shared by all clips that drive the same property of the same bone. Its rest
// value is read when the first such track is bound, and later clips do not replace it.
struct AnimationPlayer::Channel {
    int target = -1;
    TrackProperty property = TrackProperty::Rotation;
    float rest = 0;  // the bone's value when the player was set up
};

struct AnimationPlayer::Target {
    Ref<Node> node;
    // Indexed by TrackProperty cast to int, with -1 for a property that no clip drives. A larger
    // count needs more -1 entries here, since elements left out become 0, which is a real channel.
    int channel[kPropertyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    Ref<Component> colorOwner;
    // A plain pointer into the component, so colorOwner has to be tested before it is used.
    IAnimatedColor* color = nullptr;
};

// A node that some clip switches on or off, with the active flag it had when first bound. Clips
// that do not switch it put it back to that flag when they start.
struct AnimationPlayer::ActiveTarget {
    Ref<Node> node;
    bool rest = false;
};

// A clip bound to this player. Both index lists run parallel to the clip's own tracks, which lets
// the clip itself stay constant and shared.
struct AnimationPlayer::State {
    std::shared_ptr<const Clip> clip;
    std::vector<int> trackChannel;      // per float track; -1: ignored
    std::vector<int> activationTarget;  // per activation track
};

AnimationPlayer::AnimationPlayer() : serial_(g_nextSerial++) {}
AnimationPlayer::~AnimationPlayer() = default;

// Names are unique among the states, because AddClip replaces a state whose name is already taken.
int AnimationPlayer::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].clip->name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> AnimationPlayer::StateNames() const {
    std::vector<std::string> out;
    for (auto& s : states_) out.push_back(s.clip->name);
    return out;
}

const Clip* AnimationPlayer::GetClip(const std::string& name) const {
    int i = StateIndex(name);
    return i < 0 ? nullptr : states_[i].clip.get();
}

const std::string& AnimationPlayer::NextStateName() const {
    static const std::string none;
    return fading_ ? states_[next_.state].clip->name : none;
}

// May grow targets_, so a reference to an element must be taken after this call, not before.
int AnimationPlayer::TargetFor(Node* bone) {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].node.Get() == bone) return static_cast<int>(i);
    Target t;
    t.node = bone;
    targets_.push_back(t);
    return static_cast<int>(targets_.size() - 1);
}

// The rest argument counts only when the channel is new; otherwise the existing channel keeps its
// own.
int AnimationPlayer::ChannelFor(int target, TrackProperty property, float rest) {
    int& slot = targets_[target].channel[static_cast<int>(property)];
    if (slot < 0) {
        slot = static_cast<int>(channels_.size());
        channels_.push_back({target, property, rest});
    }
    return slot;
}

bool AnimationPlayer::AddClip(std::shared_ptr<const Clip> clip, std::string& error) {
    if (!clip) {
        error = "no clip";
        return false;
    }
    Node& root = GetNode();
    // Check every bone first, so that a failing clip leaves nothing half bound.
    auto missing = [&](const std::string& bone) {
        error = clip->file + ": track bone '" + bone + "' is not below '" + root.Name() + "'";
        return false;
    };
    for (auto& t : clip->tracks)
        if (!root.FindByPath(t.bone)) return missing(t.bone);
    for (auto& a : clip->activations)
        if (!root.FindByPath(a.bone)) return missing(a.bone);

    State state;
    state.clip = clip;
    for (auto& track : clip->tracks) {
        Node* bone = root.FindByPath(track.bone);
        int target = TargetFor(bone);
        Target& tg = targets_[target];
        float rest = 0;
        if (IsColor(track.property)) {
            if (!tg.color) {
                if (auto* c = bone->Find<IAnimatedColor>()) {
                    tg.color = c;
                    tg.colorOwner = dynamic_cast<Component*>(c);
                }
            }
            if (!tg.color) {
                Log::Warning("{}: bone '{}' has nothing coloured; its colour track is ignored", clip->file,
                             track.bone);
                // The placeholder keeps trackChannel in step with the clip's tracks, as Sample
                // uses one index for both.
                state.trackChannel.push_back(-1);
                continue;
            }
            Color c = tg.color->GetAnimatedColor();
            const float parts[] = {c.r, c.g, c.b, c.a};
            // The offset from ColorR picks the component, so the enum has to list R, G, B and A in
            // that order without gaps.
            rest = parts[static_cast<int>(track.property) - static_cast<int>(TrackProperty::ColorR)];
        } else {
            switch (track.property) {
                case TrackProperty::PositionX:
                    rest = bone->LocalPosition().x;
                    break;
                case TrackProperty::PositionY:
                    rest = bone->LocalPosition().y;
                    break;
                case TrackProperty::Rotation:
                    rest = bone->LocalRotation();
                    break;
                case TrackProperty::ScaleX:
                    rest = bone->LocalScale().x;
                    break;
                case TrackProperty::ScaleY:
                    rest = bone->LocalScale().y;
                    break;
                default:
                    break;
            }
        }
        state.trackChannel.push_back(ChannelFor(target, track.property, rest));
    }
    for (auto& a : clip->activations) {
        Node* bone = root.FindByPath(a.bone);
        int found = -1;
        for (size_t i = 0; i < activeTargets_.size(); ++i)
            if (activeTargets_[i].node.Get() == bone) found = static_cast<int>(i);
        if (found < 0) {
            found = static_cast<int>(activeTargets_.size());
            activeTargets_.push_back({bone, bone->ActiveSelf()});
        }
        state.activationTarget.push_back(found);
    }

    if (int existing = StateIndex(clip->name); existing >= 0) {
        // Replacing in place keeps the indexes held in current_, next_ and pendingState_ valid. A
        // clip replaced while it plays goes on from the time already reached.
        states_[existing] = std::move(state);
    } else {
        states_.push_back(std::move(state));
    }
    // An enabled player that had no states is playing nothing, so the first clip added starts it.
    if (current_.state < 0 && IsActiveAndEnabled()) Restart();
    return true;
}

bool AnimationPlayer::AddClip(std::shared_ptr<const Clip> clip) {
    std::string error;
    if (AddClip(std::move(clip), error)) return true;
    Log::Error("{}", error);
    return false;
}

// Playback time does not survive disabling: every enable starts from the default state at 0.
void AnimationPlayer::OnEnable() {
    system_ = &AnimationSystem::Ensure(Engine::Get());
    system_->Register(this);
    Restart();
}

void AnimationPlayer::OnDisable() {
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

// Back to the default state, as when the player first appears.
void AnimationPlayer::Restart() {
    fading_ = fromFrozen_ = false;
    pendingState_ = -1;
    current_ = {};
    if (states_.empty()) return;
    int s = 0;
    if (!defaultState.empty()) {
        s = StateIndex(defaultState);
        if (s < 0) {
            Log::Warning("AnimationPlayer on '{}': there is no default state '{}'; playing '{}'",
                         GetNode().Name(), defaultState, states_[0].clip->name);
            s = 0;
        }
    }
    current_ = {s, 0};
    // Sets the keys at time 0 here, because a step that begins at 0 leaves them out.
    ApplyActivationAt(s, 0);
    SampleNow(pose_);
    ApplyPose(pose_);
}

// Until the next step only the latest request counts. The duration is a fraction of the playing
// clip's length; zero, negative or non-finite values switch at once.
void AnimationPlayer::CrossFade(const std::string& state, float normalizedDuration) {
    int s = StateIndex(state);
    if (s < 0) {
        Log::Warning("AnimationPlayer on '{}': there is no state '{}'; '{}' keeps playing", GetNode().Name(),
                     state, current_.state >= 0 ? states_[current_.state].clip->name : "");
        return;
    }
    pendingState_ = s;
    pendingDuration_ = std::isfinite(normalizedDuration) && normalizedDuration > 0 ? normalizedDuration : 0;
}

AnimationStateInfo AnimationPlayer::GetCurrentStateInfo() const {
    AnimationStateInfo info;
    if (current_.state < 0) return info;
    const Clip& c = *states_[current_.state].clip;
    info.name = c.name;
    info.length = c.length;
    info.loop = c.loop;
    // Time is not wrapped, so two and a half plays of a loop read 2.5. During a fade this still
    // describes the clip being left.
    info.normalizedTime = static_cast<float>(current_.time / c.length);
    return info;
}

float AnimationPlayer::TransitionWeight() const {
    if (!fading_ || fadeDuration_ <= 0) return 0;
    return static_cast<float>(std::clamp(fadeElapsed_ / fadeDuration_, 0.0, 1.0));
}

// A negative or non-finite speed or frame time counts as 0. Such a step still takes up a pending
// fade and writes the pose.
void AnimationPlayer::Step(float deltaTime) {
    if (states_.empty()) return;
    float rate = std::isfinite(speed) && speed > 0 ? speed : 0;
    double d = std::isfinite(deltaTime) && deltaTime > 0 ? static_cast<double>(deltaTime) * rate : 0;

    // The clip that owned activation during this step, before any hand-over.
    const Playing owner = fading_ ? next_ : current_;
    if (current_.state >= 0) current_.time += d;
    if (fading_) {
        next_.time += d;
        fadeElapsed_ += d;
        // The tolerance ends a fade whose rounded sum falls just short: 0.2999999 of 0.3 counts as
        // complete. The incoming clip then becomes current with the time it has already played.
        if (fadeElapsed_ + kFadeEpsilon >= fadeDuration_) {
            current_ = next_;
            fading_ = fromFrozen_ = false;
        }
    }
    int handOver = -1;
    if (pendingState_ >= 0) {
        int s = pendingState_;
        // Cleared before any activation runs, so a CrossFade called from an enable or disable hook
        // is kept for the next step.
        pendingState_ = -1;
        if (StartFade(s, pendingDuration_)) handOver = s;
    }

    SampleNow(pose_);
    ApplyPose(pose_);
    // The owner was copied before time moved on, so its time is where this step began.
    if (owner.state >= 0) ApplyCrossedKeys(owner, owner.time, owner.time + d);
    // Comes last so that the new clip's activation at 0 overrides whatever the outgoing clip's
    // keys have just set.
    if (handOver >= 0) ApplyActivationAt(handOver, 0);
}

// Returns whether activation passes to the new state. Asking again for the state already being
// faded in changes nothing, so repeated requests do not restart the fade. Asking for the current
// state while no fade runs does restart it from 0.
bool AnimationPlayer::StartFade(int state, float normalizedDuration) {
    if (current_.state < 0) {
        current_ = {state, 0};
        return true;
    }
    if (fading_ && next_.state == state) return false;
    // A duration of 0.25 while leaving a clip 0.8 seconds long gives a fade of 0.2 seconds.
    double seconds = static_cast<double>(normalizedDuration) * states_[current_.state].clip->length;
    if (fading_) {
        // Blend on from where the interrupted fade had got to, so the pose does not jump.
        std::vector<float> reached;
        // Must run before next_ and the fade times are overwritten. A value halfway from 10 to 20
        // is frozen at 15, and a fade that itself began from a frozen pose is carried on the same
        // way.
        SampleNow(reached);
        frozen_ = std::move(reached);
        // From here current_ no longer shapes the pose, but its time still advances and its clip
        // still answers GetCurrentStateInfo.
        fromFrozen_ = true;
    }
    next_ = {state, 0};
    fadeElapsed_ = 0;
    fadeDuration_ = seconds;
    fading_ = seconds > 0;
    if (!fading_) {
        current_ = next_;
        fromFrozen_ = false;
    }
    return true;
}

// Every channel starts from its rest value, so a bone that this clip does not drive returns to
// rest instead of keeping what another clip left there.
void AnimationPlayer::Sample(const Playing& p, std::vector<float>& out) const {
    out.resize(channels_.size());
    for (size_t i = 0; i < channels_.size(); ++i) out[i] = channels_[i].rest;
    if (p.state < 0) return;
    const State& s = states_[p.state];
    const float t = s.clip->LocalTime(p.time);
    for (size_t i = 0; i < s.clip->tracks.size(); ++i)
        if (int ch = s.trackChannel[i]; ch >= 0) out[ch] = s.clip->tracks[i].Evaluate(t);
}

void AnimationPlayer::SampleNow(std::vector<float>& out) {
    if (!fading_) {
        Sample(current_, out);
        return;
    }
    if (fromFrozen_) {
        out = frozen_;
        // Clips added since the freeze may have brought new channels. With 12 frozen values and 14
        // channels, the last two start from rest.
        for (size_t i = out.size(); i < channels_.size(); ++i) out.push_back(channels_[i].rest);
    } else {
        Sample(current_, out);
    }
    Sample(next_, scratch_);
    const float w = TransitionWeight();
    // All channels mix as plain numbers, rotation included: halfway from 350 to 10 is 180.
    for (size_t i = 0; i < out.size(); ++i) out[i] += (scratch_[i] - out[i]) * w;
}

// Writes only the properties that have a channel. The other parts of a vector or colour are read
// back first, so a bone with just a PositionX track keeps its y and z.
void AnimationPlayer::ApplyPose(const std::vector<float>& v) {
    auto at = [&](const Target& t, TrackProperty p, float current) {
        int ch = t.channel[static_cast<int>(p)];
        return ch >= 0 ? v[ch] : current;
    };
    auto has = [](const Target& t, TrackProperty a, TrackProperty b) {
        return t.channel[static_cast<int>(a)] >= 0 || t.channel[static_cast<int>(b)] >= 0;
    };
    for (auto& t : targets_) {
        Node* n = t.node.Get();
        if (!n) continue;
        if (has(t, TrackProperty::PositionX, TrackProperty::PositionY)) {
            Vec3 p = n->LocalPosition();
            n->SetLocalPosition(
                {at(t, TrackProperty::PositionX, p.x), at(t, TrackProperty::PositionY, p.y), p.z});
        }
        if (t.channel[static_cast<int>(TrackProperty::Rotation)] >= 0)
            n->SetLocalRotation(at(t, TrackProperty::Rotation, 0));
        if (has(t, TrackProperty::ScaleX, TrackProperty::ScaleY)) {
            Vec3 s = n->LocalScale();
            n->SetLocalScale({at(t, TrackProperty::ScaleX, s.x), at(t, TrackProperty::ScaleY, s.y), s.z});
        }
        if (t.color && t.colorOwner) {
            Color c = t.color->GetAnimatedColor();
            Color next{at(t, TrackProperty::ColorR, c.r), at(t, TrackProperty::ColorG, c.g),
                       at(t, TrackProperty::ColorB, c.b), at(t, TrackProperty::ColorA, c.a)};
            if (!(next == c)) t.color->SetAnimatedColor(next);
        }
    }
}

void AnimationPlayer::SetActive(int target, bool active) {
    if (Node* n = activeTargets_[target].node.Get()) n->SetActive(active);
}

// Sets every switched node outright, whatever was crossed before: its rest flag, or the clip's
// value where the track has one at this time.
void AnimationPlayer::ApplyActivationAt(int state, float localTime) {
    std::vector<char> value(activeTargets_.size());
    for (size_t i = 0; i < activeTargets_.size(); ++i) value[i] = activeTargets_[i].rest;
    const State& s = states_[state];
    for (size_t i = 0; i < s.clip->activations.size(); ++i) {
        bool v = false;
        if (s.clip->activations[i].ValueAt(localTime, v)) value[s.activationTarget[i]] = v;
    }
    // Applied only once all values are known, so a node is not flipped to rest and back, which
    // would run its hooks. Those hooks may add targets; the loop stays with the ones it computed.
    for (size_t i = 0; i < value.size(); ++i) SetActive(static_cast<int>(i), value[i]);
}

// Takes total played times, not wrapped ones, and sets every key in between, so a node switched on
// and off within one long step still sees both. A step of no length sets nothing.
void AnimationPlayer::ApplyCrossedKeys(const Playing& p, double from, double to) {
    if (!(to > from)) return;
    // Copies: the enable and disable hooks this runs may add states.
    const std::shared_ptr<const Clip> keep = states_[p.state].clip;
    const Clip& clip = *keep;
    if (clip.activations.empty()) return;
    const std::vector<int> targets = states_[p.state].activationTarget;
    const double L = clip.length;
    // Keys in (lo, hi] of one play; `closedLo` also takes a key at lo.
    auto cross = [&](double lo, double hi, bool closedLo) {
        // Goes track by track, so keys of different tracks are not ordered among themselves by
        // time.
        for (size_t i = 0; i < clip.activations.size(); ++i)
            for (auto& k : clip.activations[i].keys)
                if ((k.time > lo || (closedLo && k.time == lo)) && k.time <= hi)
                    SetActive(targets[i], k.active);
    };
    if (!clip.loop) {
        // With a length of 1, a step from 0.9 to 1.2 takes the keys after 0.9 up to and including
        // 1; later steps take none.
        if (from < L) cross(from, std::min(to, L), false);
        return;
    }
    double play = std::floor(from / L);
    const double lastPlay = std::floor(to / L);
    constexpr int kMaxPlays = 64;
    if (lastPlay - play > kMaxPlays) {
        // Far more plays than anyone could see in one step: only where it ends matters.
        ApplyActivationAt(p.state, clip.LocalTime(to));
        return;
    }
    // With a length of 1, a step from 0.8 to 2.3 covers three plays: after 0.8 to 1, then 0 to 1,
    // then 0 to 0.3. Plays after the first include their key at 0.
    for (bool first = true; play <= lastPlay; ++play, first = false) {
        const double start = play * L;
        const double lo = first ? from - start : 0;
        const double hi = std::min(to - start, L);
        // A step that began exactly where a play begins still owes that play's keys at 0.
        cross(lo, hi, !first || (lo == 0 && from > 0));
    }
}

// Poses the bones without touching the playing state or its time, so the next step of a player
// that has states writes its own pose over this one.
bool AnimationPlayer::SampleInto(const std::string& state, float seconds) {
    int s = StateIndex(state);
    if (s < 0) {
        Log::Warning("AnimationPlayer on '{}': there is no state '{}' to sample", GetNode().Name(), state);
        return false;
    }
    std::vector<float> values;
    Sample({s, seconds}, values);
    ApplyPose(values);
    ApplyActivationAt(s, states_[s].clip->LocalTime(seconds));
    return true;
}

void RegisterAnimationPlayer(TypeRegistry& types) {
    RegisterComponent<AnimationPlayer>(types, "AnimationPlayer", [](auto& r) {
        r.Custom("clips", [](AnimationPlayer& player, const Json& j, LoadContext& ctx, std::string& error) {
            if (!j.is_array()) {
                error = "expected a list of clip resource paths";
                return false;
            }
            // Gathered before anything is queued, so one bad path fails the whole list and no clip
            // of it gets bound.
            std::vector<std::shared_ptr<const Clip>> loaded;
            for (size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_string()) {
                    error = fmt::format("[{}]: expected a clip resource path", i);
                    return false;
                }
                const std::string path = j[i].get<std::string>();
                std::string e;
                std::shared_ptr<const Clip> clip;
                // The load context's resolver goes first when there is one. The cast is unchecked,
                // so for "clip" it has to return a Clip.
                if (ctx.resolve)
                    clip = std::static_pointer_cast<const Clip>(ctx.resolve("clip", path, e));
                else
                    clip = ClipLibrary::Load(path, e);
                if (!clip) {
                    error = fmt::format("[{}] '{}': {}", i, path, e);
                    return false;
                }
                loaded.push_back(std::move(clip));
            }
            // Bones are bound once every node of the file exists.
            Ref<AnimationPlayer> target = &player;
            // Holds a Ref because the player may be destroyed before this runs, and its own copy
            // of the list to keep the clips alive.
            ctx.deferred.push_back([target, loaded](std::string& e) {
                if (!target) {
                    e = "the animation player is gone";
                    return false;
                }
                // List order matters: with no states yet, the first clip becomes state 0, which
                // plays when defaultState is empty or unknown. A failure stops here and leaves the
                // earlier clips added.
                for (auto& clip : loaded)
                    if (!target->AddClip(clip, e)) return false;
                return true;
            });
            return true;
        });
        r.Field("speed", &AnimationPlayer::speed);
        r.Field("defaultState", &AnimationPlayer::defaultState);
    });
}

}  // namespace engine
