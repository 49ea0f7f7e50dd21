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
    if (newAnimationSO == currentAnimationSO) return;
    currentAnimationSO = newAnimationSO;
    std::string name = newAnimationSO ? newAnimationSO->clipName : std::string();
    if (!newAnimationSO || !newAnimationSO->animationClip) engine::Log::Warning(name + "无法找到该动画");
    if (anim) anim->CrossFade(name, crossFadeDuration);
    triggeredShifts.clear();
    triggeredAudio.clear();
}

const engine::AnimationStateInfo& AnimationManagement::GetCurrentAnimation() {
    if (anim) stateInfo = anim->GetCurrentStateInfo();
    return stateInfo;
}

void AnimationManagement::StopAnimation() {
    if (anim) anim->speed = 0;
}

bool AnimationManagement::IsTransition() const {
    return anim && anim->IsInTransition();
}

bool AnimationManagement::IsCurrentClip() const {
    return currentAnimationSO && !currentAnimationSO->clipName.empty() &&
           stateInfo.IsName(currentAnimationSO->clipName);
}

bool AnimationManagement::RunTimedEntries(PassParts parts, engine::Body* body, float faceDir) {
    if (!currentAnimationSO) return true;
    // Hold the record: a listener may change what is current.
    std::shared_ptr<AnimationSO> so = currentAnimationSO;
    const float t = PlayedSeconds();
    if (parts.sounds) {
        for (const AudioInfo& a : so->audioInfoList) {
            if (!IsCurrentClip()) return false;
            if (t >= a.audioTriggerTime &&
                std::find(triggeredAudio.begin(), triggeredAudio.end(), a) == triggeredAudio.end()) {
                if (auto& play = PlaySound(); play && a.audioClip) play(a.audioClip);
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
    // Windows and marks have no memory: any frame within 0.01 s of an edge raises it.
    if (parts.windows) {
        for (const DurationWindow& w : so->durationWindows) {
            if (std::fabs(t - w.startTime) < 0.01f)
                EventCenter::Instance().EventTrigger(Events::AnimationWindow(w.eventName), true);
            if (std::fabs(t - w.startTime - w.duration) < 0.01f)
                EventCenter::Instance().EventTrigger(Events::AnimationWindow(w.eventName), false);
        }
    }
    if (parts.marks) {
        for (const TriggerWindow& m : so->triggerWindows)
            if (std::fabs(t - m.triggerTime) < 0.01f)
                EventCenter::Instance().EventTrigger(Events::AnimationMark(m.eventName));
    }
    return true;
}

}  // namespace game
