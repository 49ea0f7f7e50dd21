#pragma once
// A colour gradient over 0..1 with separate colour and alpha keys, as line strips, trails and
// particles use it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ColorKey {
    float time = 0;
    Color color;  // alpha ignored: the alpha keys give it
};

struct AlphaKey {
    float time = 0;
    float alpha = 1;
};

// How a gradient fills a shape: from its top edge (0) to its bottom (1), its left edge to its right,
// or its centre to the rim of the ellipse it holds (held past the rim).
enum class GradientMode { None, Vertical, Horizontal, Radial };

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
    static Gradient Solid(Color c) { return Gradient({{0, c}}, {{0, c.a}}); }
    // Holds the end keys outside their range; white and opaque without keys.
    Color Evaluate(float t) const;
    void SetKeys(std::vector<ColorKey> colorKeys, std::vector<AlphaKey> alphaKeys);
    const std::vector<ColorKey>& ColorKeys() const { return colorKeys_; }
    const std::vector<AlphaKey>& AlphaKeys() const { return alphaKeys_; }

private:
    std::vector<ColorKey> colorKeys_;
    std::vector<AlphaKey> alphaKeys_;
};

}  // namespace engine
