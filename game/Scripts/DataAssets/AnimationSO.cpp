/*
 * Fills AnimationSO records from JSON. The FieldCodec specialisations read one element each of the
 * timed lists, through an ObjectFields table that ties JSON keys to members, and
 * RegisterAnimationSO binds the keys of the record itself, those lists among them. The
 * specialisations stand before the registration because a template must be specialised before the
 * first use that would instantiate it. A read that fails returns false and leaves the reason in
 * err.
 */
#include "game/Scripts/DataAssets/AnimationSO.h"

#include "engine/animation/Clip.h"
#include "engine/resources/Record.h"
#include "game/Scripts/DataAssets/ObjectCodec.h"

namespace engine {

template <>
struct FieldCodec<game::AudioInfo> {
    static bool Read(const Json& j, game::AudioInfo& v, LoadContext& ctx, std::string& err) {
        // Built on the first call and kept for later ones. A key missing from the JSON keeps the
        // struct's default, so an entry without audioTriggerTime is read as 0.
        static const auto fields = game::ObjectFields<game::AudioInfo>()
                                       .Field("audioClip", &game::AudioInfo::audioClip)
                                       .Field("audioTriggerTime", &game::AudioInfo::audioTriggerTime);
        return fields.Read(j, v, ctx, err);
    }
};
template <>
struct FieldCodec<game::ShiftTrigger> {
    static bool Read(const Json& j, game::ShiftTrigger& v, LoadContext& ctx, std::string& err) {
        // Each read starts from a fresh ShiftTrigger, so an entry without shiftDrag gets 0
        // whatever v held before.
        static const auto fields = game::ObjectFields<game::ShiftTrigger>()
                                       .Field("shiftStartTime", &game::ShiftTrigger::shiftStartTime)
                                       .Field("shiftForce", &game::ShiftTrigger::shiftForce)
                                       .Field("shiftDrag", &game::ShiftTrigger::shiftDrag);
        return fields.Read(j, v, ctx, err);
    }
};
template <>
struct FieldCodec<game::DurationWindow> {
    static bool Read(const Json& j, game::DurationWindow& v, LoadContext& ctx, std::string& err) {
        // These three names are the only keys accepted: an entry with "endTime", say, fails as an
        // unknown field.
        static const auto fields = game::ObjectFields<game::DurationWindow>()
                                       .Field("eventName", &game::DurationWindow::eventName)
                                       .Field("startTime", &game::DurationWindow::startTime)
                                       .Field("duration", &game::DurationWindow::duration);
        return fields.Read(j, v, ctx, err);
    }
};
template <>
struct FieldCodec<game::TriggerWindow> {
    static bool Read(const Json& j, game::TriggerWindow& v, LoadContext& ctx, std::string& err) {
        // A value that cannot be read is reported with its key in front, as 'triggerTime': and
        // then the float codec's message.
        static const auto fields = game::ObjectFields<game::TriggerWindow>()
                                       .Field("eventName", &game::TriggerWindow::eventName)
                                       .Field("triggerTime", &game::TriggerWindow::triggerTime);
        return fields.Read(j, v, ctx, err);
    }
};

}  // namespace engine

namespace game {

void RegisterAnimationSO(engine::RecordRegistry& records) {
    engine::RegisterRecord<AnimationSO>(records, "AnimationSO", [](auto& r) {
        // The clip's name is also the animation state that plays it.
        r.Custom("animationClip", [](AnimationSO& so, const engine::Json& j, engine::LoadContext& ctx,
                                     std::string& err) {
            // A custom reader, not a plain Field, so that clipName is set in the same step as the
            // clip. When the clip cannot be read, clipName is not touched.
            if (!engine::FieldCodec<std::shared_ptr<const engine::Clip>>::Read(j, so.animationClip, ctx, err))
                return false;
            // The read can succeed and still give a null clip; the name is then empty instead of
            // read through a null pointer.
            so.clipName = so.animationClip ? so.animationClip->name : std::string();
            return true;
        });
        r.Field("canTransition", &AnimationSO::canTransition);
        r.Field("animationType", &AnimationSO::animationType);
        r.Field("overrideAnimTag", &AnimationSO::overrideAnimTag);
        r.Field("atkType", &AnimationSO::atkType);
        r.Field("addedDamage", &AnimationSO::addedDamage);
        r.Field("addedImpulse", &AnimationSO::addedImpulse);
        r.Field("addedRepel", &AnimationSO::addedRepel);
        r.Field("shaqiConsumption", &AnimationSO::shaqiConsumption);
        r.Field("criticalChance", &AnimationSO::criticalChance);
        r.Field("criticalDamage", &AnimationSO::criticalDamage);
        r.Field("addedShakeMagnitude", &AnimationSO::addedShakeMagnitude);
        r.Field("shakeDirection", &AnimationSO::shakeDirection);
        r.Field("nextComboTime", &AnimationSO::nextComboTime);
        r.Field("isEndAtk", &AnimationSO::isEndAtk);
        // The elements of this list and the next three are read by the codecs at the top, so a
        // member added to one of those structs needs a Field line there, not here.
        r.Field("audioInfoList", &AnimationSO::audioInfoList);
        r.Field("shiftTriggerList", &AnimationSO::shiftTriggerList);
        r.Field("durationWindows", &AnimationSO::durationWindows);
        r.Field("triggerWindows", &AnimationSO::triggerWindows);
    });
}

}  // namespace game
