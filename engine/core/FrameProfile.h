#pragma once
// Where a frame's time goes: each system's turns (summed over the frame, by slot) and each
// component phase. The engine fills a profile only while one is attached (Engine::SetFrameProfile);
// without one nothing is timed.
#include <array>
#include <chrono>
#include <functional>

namespace engine {

// The component phases of the frame; systems are timed by their slot.
enum class FramePhase {
    PhysicsStep,  // OnPhysicsStep of the components (and the starts before it)
    Frame,        // OnFrame (and the starts before it)
    Routines,
    LateFrame,
    EndFrame,  // destruction, due scene loads
    Hooks,     // end-of-frame hooks (traces, screenshots)
    Count
};

struct FrameProfile {
    static constexpr int kSlots = 16;  // at least as many as SystemSlot has
    static constexpr int kPhases = static_cast<int>(FramePhase::Count);

    std::array<double, kSlots> slotMs{};
    std::array<double, kPhases> phaseMs{};
    double frameMs = 0;  // the whole frame
    // Called at the very end of every frame with the frame's figures.
    std::function<void(const FrameProfile&)> frameDone;

    double Slot(int slot) const { return slotMs[static_cast<size_t>(slot)]; }
    double Phase(FramePhase p) const { return phaseMs[static_cast<size_t>(p)]; }
};

// Names of the slots and phases as the profile's readers print them (lower camel case).
const char* SlotName(int slot);
const char* PhaseName(FramePhase phase);
int SlotCount();  // the slots SystemSlot has

// Adds the time since the previous lap to one entry of the attached profile.
class FrameLaps {
public:
    void Begin(FrameProfile* profile) {
        profile_ = profile;
        if (!profile_) return;
        profile_->slotMs.fill(0);
        profile_->phaseMs.fill(0);
        start_ = last_ = Clock::now();
    }
    void Slot(int slot) {
        if (profile_) profile_->slotMs[static_cast<size_t>(slot)] += Lap();
    }
    void Phase(FramePhase phase) {
        if (profile_) profile_->phaseMs[static_cast<size_t>(phase)] += Lap();
    }
    void End() {
        if (!profile_) return;
        profile_->frameMs = Ms(Clock::now() - start_);
        if (profile_->frameDone) profile_->frameDone(*profile_);
    }

private:
    using Clock = std::chrono::steady_clock;
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
    double Lap() {
        auto now = Clock::now();
        double ms = Ms(now - last_);
        last_ = now;
        return ms;
    }
    FrameProfile* profile_ = nullptr;
    Clock::time_point start_, last_;
};

}  // namespace engine
