#pragma once
// Small timed routines for the caller to start on one of its own components. Waits are in scaled
// game time, so they stand still while the game is paused.
#include <functional>
#include <string>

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
};

}  // namespace game
