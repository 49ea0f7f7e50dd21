/*
 * Evaluates colour and alpha as two independent, piecewise linear tracks. Evaluate relies on the
 * time order that SetKeys establishes, and the constructor goes through SetKeys for the same
 * reason.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::vector<ColorKey> c, std::vector<AlphaKey> a) {
    SetKeys(std::move(c), std::move(a));
}

void Gradient::SetKeys(std::vector<ColorKey> c, std::vector<AlphaKey> a) {
    // A stable sort keeps keys of equal time in the order given, which makes hard steps possible:
    // with two keys at 0.5, values below blend toward the first and 0.5 itself takes the second.
    std::stable_sort(c.begin(), c.end(), [](auto& x, auto& y) { return x.time < y.time; });
    std::stable_sort(a.begin(), a.end(), [](auto& x, auto& y) { return x.time < y.time; });
    colorKeys_ = std::move(c);
    alphaKeys_ = std::move(a);
}

Color Gradient::Evaluate(float t) const {
    Color out = Color::White();
    if (!colorKeys_.empty()) {
        // A t before the first key matches no interval below and keeps this colour.
        Color c = colorKeys_.front().color;
        if (t >= colorKeys_.back().time)
            c = colorKeys_.back().color;
        else
            for (size_t i = 0; i + 1 < colorKeys_.size(); ++i) {
                auto& k0 = colorKeys_[i];
                auto& k1 = colorKeys_[i + 1];
                if (t >= k0.time && t < k1.time) {
                    float span = k1.time - k0.time;
                    // With keys at 0.2 and 0.6, t = 0.3 blends a quarter of the way.
                    c = Color::Lerp(k0.color, k1.color, span > 0 ? (t - k0.time) / span : 0);
                    break;
                }
            }
        out = {c.r, c.g, c.b, 1};
    }
    if (!alphaKeys_.empty()) {
        float a = alphaKeys_.front().alpha;
        if (t >= alphaKeys_.back().time)
            a = alphaKeys_.back().alpha;
        else
            for (size_t i = 0; i + 1 < alphaKeys_.size(); ++i) {
                auto& k0 = alphaKeys_[i];
                auto& k1 = alphaKeys_[i + 1];
                if (t >= k0.time && t < k1.time) {
                    float span = k1.time - k0.time;
                    a = Lerp(k0.alpha, k1.alpha, span > 0 ? (t - k0.time) / span : 0);
                    break;
                }
            }
        out.a = a;
    }
    return out;
}

}  // namespace engine
