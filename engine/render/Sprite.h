#pragma once
// A sprite: a texture region (PNG) or a procedural shape, tinted by `color`, following its node's
// world transform (a negative x scale mirrors it).
#include <string>
#include <vector>

#include "engine/animation/AnimatedColor.h"
#include "engine/render/Drawable.h"
#include "engine/render/Gradient.h"

namespace engine {

enum class SpriteShape { Rectangle, RoundedRectangle, Circle, Capsule, Polygon };

class Sprite : public Drawable, public IAnimatedColor {
public:
    Color GetAnimatedColor() const override { return color; }
    void SetAnimatedColor(const Color& c) override { color = c; }
    SpriteShape shape = SpriteShape::Rectangle;
    Vec2 size{1, 1};            // world units before the node's scale
    Vec2 pivot{0.5f, 0.5f};     // 0..1 of the size; the node's position sits here
    float cornerRadius = 0.1f;  // rounded rectangle, world units
    std::vector<Vec2> points;   // polygon: convex, in local units around the pivot
    Color color;
    std::string texture;  // resource path of a PNG ("Art/Scarf"); empty draws the shape
    Rect textureRect;     // region in texture pixels; empty: the whole texture
    bool flipX = false, flipY = false;
    // Without a texture: a gradient over the shape's rectangle (tinted by `color`) in place of the
    // flat colour; radial ones fade within the ellipse the rectangle holds.
    GradientMode gradientMode = GradientMode::None;
    Gradient gradient;
    // Without a texture: the shape is cut to this rectangle (local units, as `points`), for parts
    // that nearer opaque shapes always hide; empty: the whole shape.
    Rect crop;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

    void Submit(DrawList& out) override;
};

}  // namespace engine
