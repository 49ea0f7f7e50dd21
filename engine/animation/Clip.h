#pragma once
// A skeletal clip: immutable data shared by every player that plays it. Tracks are keyed by a bone's
// path below the animated node ("" is that node itself).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/Record.h"

namespace engine {

// How a key is reached from the key before it.
enum class KeyInterp { Linear, EaseInOut, Step };

// One float of a bone. Colour tracks are split into their four components.
enum class TrackProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY, ColorR, ColorG, ColorB, ColorA };

struct FloatKey {
    float time = 0;
    float value = 0;
    KeyInterp interp = KeyInterp::Linear;  // of the segment that ends at this key
};

struct FloatTrack {
    std::string bone;
    TrackProperty property = TrackProperty::Rotation;
    std::vector<FloatKey> keys;  // sorted by time, at least one
    // Holds the first value before the first key and the last after the last.
    float Evaluate(float t) const;
};

struct ActivationKey {
    float time = 0;
    bool active = false;
};

// Node activation, stepped: a key takes effect when the clip passes its time.
struct ActivationTrack {
    std::string bone;
    std::vector<ActivationKey> keys;  // sorted by time
    // The value the track holds at `t` (within one play): that of the last key at or before t.
    // Returns false when no key lies at or before t.
    bool ValueAt(float t, bool& active) const;
};

// A stretch of clip time during which a bone is switched on.
struct ActivationWindow {
    std::string bone;
    float start = 0;
    float end = 0;  // the clip's length when the bone stays on to the end
};

class Clip {
public:
    std::string name;
    std::string file;  // where it came from, for messages
    float length = 1;  // seconds, > 0
    bool loop = false;
    std::vector<FloatTrack> tracks;
    std::vector<ActivationTrack> activations;

    // Seconds into the current play for an unwrapped clip time: a looping clip wraps, one that
    // does not loop holds at its end.
    float LocalTime(double time) const;
    // The windows in which each activation track has its bone on, in track order.
    std::vector<ActivationWindow> ActivationWindows() const;
};

// Templates and records name clips by resource path ("Character/Clips/Player/Light1"); the loader
// finds them through the "clip" resolver (ClipResources.cpp).
template <>
struct ResourceKindOf<Clip> {
    static std::string Name() { return "clip"; }
};
template <>
struct ResourceKindOf<const Clip> : ResourceKindOf<Clip> {};

}  // namespace engine
