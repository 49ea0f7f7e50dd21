/*
 * Evaluates clip data at a time within one play, which LocalTime derives from unwrapped play time.
 */
#include "engine/animation/Clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float FloatTrack::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const FloatKey& k) { return x < k.time; });
    // The two range checks above put t strictly inside the keys, so both `it` and the key before
    // it exist.
    const FloatKey& b = *it;
    const FloatKey& a = *(it - 1);
    if (b.interp == KeyInterp::Step) return a.value;
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // Smoothstep: u = 0.25 becomes 0.0625 * 2.5 = 0.15625.
    if (b.interp == KeyInterp::EaseInOut) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
}

bool ActivationTrack::ValueAt(float t, bool& active) const {
    bool found = false;
    for (auto& k : keys) {
        if (k.time > t) break;
        active = k.active;
        found = true;
    }
    return found;
}

float Clip::LocalTime(double time) const {
    if (time <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(time, length));
    // The end of a loop is its start: time 4 in a 2-second clip gives 0, not 2.
    return static_cast<float>(std::fmod(time, static_cast<double>(length)));
}

std::vector<ActivationWindow> Clip::ActivationWindows() const {
    std::vector<ActivationWindow> out;
    for (auto& track : activations) {
        bool on = false;
        float start = 0;
        for (auto& k : track.keys) {
            // A repeated on key keeps the first start: on at 0.2, on at 0.5, off at 0.8 gives one
            // window, 0.2 to 0.8.
            if (k.active && !on) start = k.time;
            if (!k.active && on) out.push_back({track.bone, start, k.time});
            on = k.active;
        }
        if (on) out.push_back({track.bone, start, length});
    }
    return out;
}

}  // namespace engine
