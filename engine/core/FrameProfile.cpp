/*
 * Turns slot and phase numbers into the names a profile's readers print. The tables are indexed by
 * enum value, so their entries must follow the order of SystemSlot and FramePhase; the
 * compile-time checks catch a wrong count, not two swapped names.
 */
#include "engine/core/FrameProfile.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
constexpr const char* kSlotNames[] = {"platform", "scriptDriver", "autoplay",  "input",  "debugKeys",
                                      "ui",       "physics",      "animation", "render", "audio",
                                      "recorder", "resources",    "trace",     "extra"};
// Holds while Extra is the last slot: it is 13, which makes 14 slots, within the profile's 16.
constexpr int kSlotCount = static_cast<int>(SystemSlot::Extra) + 1;
static_assert(sizeof(kSlotNames) / sizeof(kSlotNames[0]) == kSlotCount, "a name for every slot");
static_assert(kSlotCount <= FrameProfile::kSlots, "room for every slot");

constexpr const char* kPhaseNames[] = {"onPhysicsStep", "onFrame",  "routines",
                                       "onLateFrame",   "endFrame", "hooks"};
static_assert(sizeof(kPhaseNames) / sizeof(kPhaseNames[0]) == FrameProfile::kPhases,
              "a name for every phase");
}  // namespace

const char* SlotName(int slot) {
    return slot >= 0 && slot < kSlotCount ? kSlotNames[slot] : "?";
}

const char* PhaseName(FramePhase phase) {
    int i = static_cast<int>(phase);
    return i >= 0 && i < FrameProfile::kPhases ? kPhaseNames[i] : "?";
}

int SlotCount() {
    return kSlotCount;
}

}  // namespace engine
