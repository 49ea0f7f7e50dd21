#pragma once
// 2D lights. Global lights add their colour × intensity everywhere; point lights add theirs within
// `radius` of the node (scaled by the node's scale, so a wider node gives a wider light), fading
// past `innerRadius` with the exponent `falloff`. Colour alpha scales the light (alpha 0 is dark).
// Lit drawables are multiplied by the sum; with no light at all nothing is darkened.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Global, Point };

class Light2D : public Component {
public:
    LightType type = LightType::Point;
    Color color;
    float intensity = 1;
    float radius = 5;
    float innerRadius = 0;
    float falloff = 1;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Intensity() const { return intensity; }
    void SetIntensity(float v) { intensity = v; }
    // What the light adds at full strength: rgb × alpha × intensity.
    Color Emitted() const {
        return {color.r * color.a * intensity, color.g * color.a * intensity, color.b * color.a * intensity,
                1};
    }
};

}  // namespace engine
