/*
 * Groups a clip with attack numbers and four lists of entries that each carry a time.
 * AsAttackValues copies the part that describes a hit into a plain struct, so that code working on
 * it needs no access to the record. The EnumNames tables at the end pair the two enums declared
 * here with their text, and have to change together with them.
 */
#pragma once
// One move: a clip plus the numbers and timed entries that make it a game move. Records are shared,
// so run-time flags written here (canTransition) last for the run.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Utility/CombatTypes.h"
#include "game/Scripts/Utility/DamageCalculator.h"

namespace engine {
// A declaration is enough for the shared_ptr member; code that looks inside the clip has to
// include Clip.h.
class Clip;
}  // namespace engine

namespace game {

enum class AnimationType : int32_t { Motion = 0, Attack = 1 };

// The order matters: the name table below casts a position to this type, Idle being 0 and Die 24.
// A new tag needs its name at the same position there and a higher loop bound.
enum class OverrideAnimTag : int32_t {
    Idle,
    FrontWalk,
    BackWalk,
    FrontMove,
    BackMove,
    Run,
    RunEnd,
    RunTurn,
    FrontDodge,
    BackDodge,
    Jump,
    Fall,
    Land,
    HurtBackDown,
    HurtBackTop,
    HurtFront,
    HurtHeavy,
    ParryDuration,
    ParrySuccess,
    ParryFrontMove,
    ParryBackMove,
    Equip,
    Unequip,
    Medicine,
    Die
};

struct AudioInfo {
    engine::AudioClipPtr audioClip;
    float audioTriggerTime = 0;
    // Times are compared exactly, with no tolerance, so two entries match only when the floats are
    // equal.
    bool operator==(const AudioInfo& o) const {
        return audioClip == o.audioClip && audioTriggerTime == o.audioTriggerTime;
    }
};

struct ShiftTrigger {
    float shiftStartTime = 0;
    float shiftForce = 0;  // impulse along the fighter's facing
    float shiftDrag = 0;
    // Needed because the constructor below suppresses the implicit one, and ObjectFields::Read
    // starts from a default-made value.
    ShiftTrigger() = default;
    ShiftTrigger(float start, float force, float drag)
        : shiftStartTime(start), shiftForce(force), shiftDrag(drag) {}
    bool operator==(const ShiftTrigger&) const = default;
};

// Has no operator== here, unlike AudioInfo and ShiftTrigger, and neither has TriggerWindow.
struct DurationWindow {
    std::string eventName;
    float startTime = 0;
    float duration = 0;
};

struct TriggerWindow {
    std::string eventName;
    float triggerTime = 0;
};

class AnimationSO {
public:
    std::shared_ptr<const engine::Clip> animationClip;
    // Written by the reader of animationClip and not a JSON key of its own; code that swaps the
    // clip must set this too.
    std::string clipName;  // the clip's name: also the animation state that plays it
    bool canTransition = false;
    AnimationType animationType = AnimationType::Motion;
    OverrideAnimTag overrideAnimTag = OverrideAnimTag::Idle;
    AttackType atkType = AttackType::Light;
    int32_t addedDamage = 0, addedImpulse = 0, addedRepel = 0;
    int32_t shaqiConsumption = 0;
    float criticalChance = 0, criticalDamage = 0;
    float addedShakeMagnitude = 0.3f;
    engine::Vec2 shakeDirection{1, 0};
    float nextComboTime = 0;
    bool isEndAtk = false;
    std::vector<AudioInfo> audioInfoList;
    std::vector<ShiftTrigger> shiftTriggerList;
    std::vector<DurationWindow> durationWindows;
    std::vector<TriggerWindow> triggerWindows;

    // Returns a copy, so later changes to the record do not reach it. The shake values,
    // shaqiConsumption and nextComboTime are not carried over and have to be read from the record.
    AttackValues AsAttackValues() const {
        AttackValues v;
        v.atkType = atkType;
        v.addedDamage = addedDamage;
        v.addedImpulse = addedImpulse;
        v.addedRepel = addedRepel;
        v.criticalChance = criticalChance;
        v.criticalDamage = criticalDamage;
        return v;
    }
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AnimationType> {
    static const std::vector<std::pair<const char*, game::AnimationType>>& Table() {
        static const std::vector<std::pair<const char*, game::AnimationType>> t{
            {"Motion", game::AnimationType::Motion}, {"Attack", game::AnimationType::Attack}};
        return t;
    }
};
template <>
struct EnumNames<game::OverrideAnimTag> {
    static const std::vector<std::pair<const char*, game::OverrideAnimTag>>& Table() {
        static const std::vector<std::pair<const char*, game::OverrideAnimTag>> t = [] {
            static const char* names[] = {
                "Idle",          "FrontWalk", "BackWalk",      "FrontMove",    "BackMove",
                "Run",           "RunEnd",    "RunTurn",       "FrontDodge",   "BackDodge",
                "Jump",          "Fall",      "Land",          "HurtBackDown", "HurtBackTop",
                "HurtFront",     "HurtHeavy", "ParryDuration", "ParrySuccess", "ParryFrontMove",
                "ParryBackMove", "Equip",     "Unequip",       "Medicine",     "Die"};
            std::vector<std::pair<const char*, game::OverrideAnimTag>> v;
            // Pairs by position: i = 3 joins "FrontMove" to the fourth enumerator, FrontMove. The
            // bound must equal the number of names; a larger one would read past the array, a
            // smaller one would leave the last tags nameless.
            for (int i = 0; i < 25; ++i) v.push_back({names[i], static_cast<game::OverrideAnimTag>(i)});
            return v;
        }();
        return t;
    }
};
}  // namespace engine
