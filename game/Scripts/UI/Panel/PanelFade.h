/*
 * Provides the two alpha fades that panels run as routines, either started on their own or awaited
 * in a sequence. Each sets its start value, advances once per frame and ends on an exact value.
 */
#pragma once
// Panel fades run on real time, so they animate while the game is paused.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/UIGroup.h"

namespace game {

inline engine::Routine FadeGroupIn(engine::Ref<engine::UIGroup> group, float duration) {
    if (group) group->alpha = 0;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Time::UnscaledDeltaTime();
        if (group) group->alpha = std::min(1.0f, elapsed / duration);
        co_await engine::NextFrame{};
    }
    if (group) group->alpha = 1;
}

inline engine::Routine FadeGroupOut(engine::Ref<engine::UIGroup> group, float duration) {
    if (group) group->alpha = 1;
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Time::UnscaledDeltaTime();
        if (group) group->alpha = 1 - std::min(1.0f, elapsed / duration);
        co_await engine::NextFrame{};
    }
    if (group) group->alpha = 0;
}

}  // namespace game
