#pragma once
// The eases a bar has running at once, driven by one routine instead of one routine each: every
// change takes its first step in the call that sends it and one step a frame after that, in the
// order sent, until it reports that it is done, just as a routine per change would. Bars that are
// told something every frame (a gauge refilling) then cost one routine, not dozens.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace game {

// `Change` has `bool Step()`: one segment of the ease, true when it has ended.
template <class Change>
class FillEasing {
public:
    void Add(engine::Component& owner, Change change) {
        engine::Engine& e = engine::Engine::Get();
        if (!running_ || !e.Routines().IsRunning(running_)) {
            // Also what was left when the node's deactivation ended the routine.
            changes_.clear();
            changes_.push_back({std::move(change), e.time.frameCount});
            running_ = owner.StartRoutine(Run());  // warns and does nothing on an inactive node
            return;
        }
        if (!change.Step()) changes_.push_back({std::move(change), e.time.frameCount});
    }

private:
    struct Entry {
        Change change;
        uint64_t sentFrame;
    };

    void StepAll(uint64_t frame, bool includeSent) {
        size_t kept = 0;
        for (size_t i = 0; i < changes_.size(); ++i) {
            bool keep = !includeSent && changes_[i].sentFrame == frame;  // stepped when sent
            if (!keep) keep = !changes_[i].change.Step();
            if (keep) {
                if (kept != i) changes_[kept] = std::move(changes_[i]);
                ++kept;
            }
        }
        changes_.erase(changes_.begin() + static_cast<std::ptrdiff_t>(kept), changes_.end());
    }

    engine::Routine Run() {
        StepAll(engine::Time::FrameCount(), true);
        while (!changes_.empty()) {
            co_await engine::NextFrame{};
            StepAll(engine::Time::FrameCount(), false);
        }
    }

    std::vector<Entry> changes_;
    engine::RoutineHandle running_;
};

}  // namespace game
