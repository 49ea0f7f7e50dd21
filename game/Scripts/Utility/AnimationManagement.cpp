/*
 * Plays one animation record at a time and fires its timed entries. ChangeAnimation makes a record
 * current, starts the cross-fade and empties the lists of fired entries; OnFrame refreshes the
 * snapshot stateInfo, from which IsCurrentClip, PlayedSeconds and PlayFraction answer.
 * RunTimedEntries compares the played seconds with each entry's time and fires what is due and not
 * yet listed. The snapshot can lag behind the record, so entries wait until IsCurrentClip holds.
 */
#include "game/Scripts/Utility/AnimationManagement.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Clip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Body.h"
#include "game/Scripts/Manager/EventCenter.h"

namespace game {

void RegisterPlayerAnimation(engine::TypeRegistry& types) {
    engine::RegisterComponent<PlayerAnimation>(types, "PlayerAnimation", [](auto&) {});
}
void RegisterMinionAnimation(engine::TypeRegistry& types) {
    engine::RegisterComponent<MinionAnimation>(types, "MinionAnimation", [](auto&) {});
}

namespace {
struct AnimationSoundHook {
    std::function<void(const engine::AudioClipPtr&)> play;
};
}  // namespace

std::function<void(const engine::AudioClipPtr&)>& AnimationManagement::PlaySound() {
    return engine::Engine::Get().State<AnimationSoundHook>().play;
}

void AnimationManagement::OnCreate() {
    anim = GetNode().Find<engine::AnimationPlayer>();
}

void AnimationManagement::OnFrame() {
    GetCurrentAnimation();
}

void AnimationManagement::ChangeAnimation(const std::shared_ptr<AnimationSO>& newAnimationSO,
                                          float crossFadeDuration, float) {
    // Asking for the record that is already current changes nothing: the clip runs on and its
    // fired entries stay fired.
    if (newAnimationSO == currentAnimationSO) return;
    currentAnimationSO = newAnimationSO;
    std::string name = newAnimationSO ? newAnimationSO->clipName : std::string();
    // The snapshot may already show a clip of this name from the old play, so the name alone
    // cannot prove that the new play has begun. The old time is kept as a mark; a second change
    // while still waiting keeps the first mark.
    if (!name.empty() && stateInfo.IsName(name)) {
        if (!awaitingReplay_) replayedFrom_ = stateInfo.normalizedTime;
        awaitingReplay_ = true;
    } else {
        awaitingReplay_ = false;
    }
    if (!newAnimationSO || !newAnimationSO->animationClip) engine::Log::Warning(name + "无法找到该动画");
    if (anim) anim->CrossFade(name, crossFadeDuration);
    triggeredShifts.clear();
    triggeredAudio.clear();
    triggeredEdges.clear();
    // Below a clip time of 0, so the first pass over the new record is not taken for a restart.
    lastEdgeTime_ = -1;
}

const engine::AnimationStateInfo& AnimationManagement::GetCurrentAnimation() {
    if (anim) stateInfo = anim->GetCurrentStateInfo();
    SettleReplay();
    return stateInfo;
}

void AnimationManagement::StopAnimation() {
    if (anim) anim->speed = 0;
}

bool AnimationManagement::IsTransition() const {
    return anim && anim->IsInTransition();
}

void AnimationManagement::SettleReplay() const {
    // With a mark of 0.9, a snapshot at 0.95 is still the old play and the wait goes on; one at
    // 0.05 is the new play and ends it. Losing the record or showing another clip ends it too.
    if (awaitingReplay_ && (!currentAnimationSO || !stateInfo.IsName(currentAnimationSO->clipName) ||
                            stateInfo.normalizedTime < replayedFrom_))
        awaitingReplay_ = false;
}

bool AnimationManagement::IsCurrentClip() const {
    SettleReplay();
    return currentAnimationSO && !currentAnimationSO->clipName.empty() && !awaitingReplay_ &&
           stateInfo.IsName(currentAnimationSO->clipName);
}

// A looping clip at 2.25 gives 0.25; one that does not loop gives 1 at 1.3.
float AnimationManagement::PlayFraction() const {
    const float n = stateInfo.normalizedTime;
    if (!stateInfo.loop) return std::clamp(n, 0.0f, 1.0f);
    return n - std::floor(n);
}

bool AnimationManagement::RunTimedEntries(PassParts parts, engine::Body* body, float faceDir) {
    if (!currentAnimationSO) return true;
    // Hold the record: a listener may change what is current.
    std::shared_ptr<AnimationSO> so = currentAnimationSO;
    // Not wrapped, so in a looping clip a sound at 0.2 s fires in the first round only.
    const float t = PlayedSeconds();
    if (parts.sounds) {
        for (const AudioInfo& a : so->audioInfoList) {
            // Asked before each entry, since playing the one before may have changed the record.
            // An empty list never asks, so the pass can return true before the clip shows.
            if (!IsCurrentClip()) return false;
            if (t >= a.audioTriggerTime &&
                std::find(triggeredAudio.begin(), triggeredAudio.end(), a) == triggeredAudio.end()) {
                if (auto& play = PlaySound(); play && a.audioClip) play(a.audioClip);
                // Listed even when there was no hook or no clip, so the entry is not tried again
                // later in this play.
                triggeredAudio.push_back(a);
            }
        }
    }
    if (parts.pushes) {
        for (const ShiftTrigger& s : so->shiftTriggerList) {
            if (!IsCurrentClip()) return false;
            if (t >= s.shiftStartTime &&
                std::find(triggeredShifts.begin(), triggeredShifts.end(), s) == triggeredShifts.end()) {
                if (body) {
                    body->drag = s.shiftDrag;
                    body->AddForce({s.shiftForce * faceDir, 0, 0}, engine::ForceMode::Impulse);
                }
                triggeredShifts.push_back(s);
            }
        }
    }
    if (parts.windows || parts.marks) RaiseEdges(so, parts, t);
    return true;
}

void AnimationManagement::RaiseEdges(const std::shared_ptr<AnimationSO>& so, PassParts parts, float t) {
    // The snapshot may still show the clip this record replaces; its time says nothing here.
    if (!IsCurrentClip()) return;
    // Time running back means the clip began again: its edges are due again.
    if (t < lastEdgeTime_) triggeredEdges.clear();
    lastEdgeTime_ = t;
    auto due = [this, t](int edge, float at) {
        if (t < at || std::find(triggeredEdges.begin(), triggeredEdges.end(), edge) != triggeredEdges.end())
            return false;
        // Noted before the event is raised, so a listener that runs the pass again cannot raise
        // the same edge twice.
        triggeredEdges.push_back(edge);
        return true;
    };
    // A listener may change the record; the rest of this one's edges are then no longer due.
    auto stillCurrent = [this, &so] { return currentAnimationSO == so; };
    // Counted even when only marks are asked for, so their numbers stay the same: with 2 windows,
    // edges use 0 to 3 and mark 1 is 5.
    const int windows = static_cast<int>(so->durationWindows.size());
    if (parts.windows) {
        for (int i = 0; i < windows; ++i) {
            const DurationWindow& w = so->durationWindows[static_cast<size_t>(i)];
            if (due(2 * i, w.startTime)) {
                EventCenter::Instance().EventTrigger(Events::AnimationWindow(w.eventName), true);
                if (!stillCurrent()) return;
            }
            // One long frame can cross both edges: for a window from 0.2 lasting 0.1, a first pass
            // at 0.35 raises true and then false.
            if (due(2 * i + 1, w.startTime + w.duration)) {
                EventCenter::Instance().EventTrigger(Events::AnimationWindow(w.eventName), false);
                if (!stillCurrent()) return;
            }
        }
    }
    if (parts.marks) {
        for (size_t j = 0; j < so->triggerWindows.size(); ++j) {
            const TriggerWindow& m = so->triggerWindows[j];
            if (due(2 * windows + static_cast<int>(j), m.triggerTime)) {
                EventCenter::Instance().EventTrigger(Events::AnimationMark(m.eventName));
                if (!stillCurrent()) return;
            }
        }
    }
}

}  // namespace game
