#pragma once
// A keyed curve of floats over time.
#include <vector>

namespace engine {

enum class CurveInterp { Linear, EaseInOut };

struct CurveKey {
    float time = 0;
    float value = 0;
};

class Curve {
public:
    Curve() = default;
    Curve(std::vector<CurveKey> keys, CurveInterp interp = CurveInterp::Linear);
    static Curve Constant(float v) { return Curve({{0, v}}); }
    static Curve Line(float t0, float v0, float t1, float v1, CurveInterp i = CurveInterp::Linear) {
        return Curve({{t0, v0}, {t1, v1}}, i);
    }
    // Holds the first value before the first key and the last after the last; 0 with no keys.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }
    void AddKey(float time, float value);
    CurveInterp interp = CurveInterp::Linear;

private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
