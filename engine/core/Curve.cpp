/*
 * Keeps keys sorted by time and interpolates between the two around a given time.
 */
#include "engine/core/Curve.h"

#include <algorithm>

namespace engine {

Curve::Curve(std::vector<CurveKey> keys, CurveInterp i) : interp(i), keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void Curve::AddKey(float time, float value) {
    // upper_bound puts a new key after those of equal time.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, auto& k) { return t < k.time; });
    keys_.insert(it, {time, value});
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // t now lies strictly inside the keys, so both neighbours exist. Keys (0, 0) and (2, 10) at t
    // = 0.5 give u = 0.25 and 2.5, or about 1.56 with EaseInOut.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, auto& k) { return x < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    if (interp == CurveInterp::EaseInOut) u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
}

}  // namespace engine
