#pragma once
// Small timed routines for the caller to start on one of its own components. Waits are in scaled
// game time, so they stand still while the game is paused.
#include <functional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"

namespace game {

struct RoutineUtils {
    // setter(startValue) at once, setter(endValue) after the wait, then callback.
    static engine::Routine WaitAndSetBool(std::function<void(bool)> setter, float judgeDurationTime,
                                          bool startValue, bool endValue,
                                          std::function<void()> callback = {});
    // Raises the payload-less event after the wait, then callback.
    static engine::Routine WaitToTrigger(std::string eventName, float judgeTriggerTime,
                                         std::function<void()> callback = {});
    // Calls back after the wait; the clip is not played (whoever waits plays it in the callback).
    static engine::Routine WaitToPlayAudio(engine::AudioClipPtr clip, float audioTriggerTime,
                                           std::function<void()> callback = {});
};

}  // namespace game
