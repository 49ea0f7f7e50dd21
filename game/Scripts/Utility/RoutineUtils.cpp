/*
 * Coroutines that wait a number of seconds and then act. Their parameters are taken by value
 * because the caller's variables may be gone by the time the wait ends.
 */
#include "game/Scripts/Utility/RoutineUtils.h"

#include "game/Scripts/Manager/EventCenter.h"

namespace game {

engine::Routine RoutineUtils::WaitAndSetBool(std::function<void(bool)> setter, float judgeDurationTime,
                                             bool startValue, bool endValue, std::function<void()> callback) {
    if (setter) setter(startValue);
    // A routine that is not resumed after this point never sets endValue nor calls back, so the
    // setter's target keeps startValue.
    co_await engine::Seconds(judgeDurationTime);
    if (setter) setter(endValue);
    if (callback) callback();
}

engine::Routine RoutineUtils::WaitToTrigger(EventName<void> eventName, float judgeTriggerTime,
                                            std::function<void()> callback) {
    co_await engine::Seconds(judgeTriggerTime);
    EventCenter::Instance().EventTrigger(eventName);
    if (callback) callback();
}

engine::Routine RoutineUtils::WaitToPlayAudio(engine::AudioClipPtr /*clip*/, float audioTriggerTime,
                                              std::function<void()> callback) {
    co_await engine::Seconds(audioTriggerTime);
    if (callback) callback();
}

}  // namespace game
