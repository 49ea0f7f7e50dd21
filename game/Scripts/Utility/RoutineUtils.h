#pragma once
// Small timed routines for the caller to start on one of its own components. Waits are in scaled
// game time, so they stand still while the game is paused.
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"

namespace game {

template <class T>
class EventName;  // EventNames.h

struct RoutineUtils {
    // setter(startValue) at once, setter(endValue) after the wait, then callback.
    static engine::Routine WaitAndSetBool(std::function<void(bool)> setter, float judgeDurationTime,
                                          bool startValue, bool endValue,
                                          std::function<void()> callback = {});
    // Raises the payload-less event after the wait, then callback. The name's text must outlive the
    // wait, as the constants of Events and the names of records do.
    static engine::Routine WaitToTrigger(EventName<void> eventName, float judgeTriggerTime,
                                         std::function<void()> callback = {});
    // Calls back after the wait; the clip is not played (whoever waits plays it in the callback).
    static engine::Routine WaitToPlayAudio(engine::AudioClipPtr clip, float audioTriggerTime,
                                           std::function<void()> callback = {});
};

}  // namespace game
