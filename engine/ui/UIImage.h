#pragma once
// An image: a colour, a texture (PNG by resource path, optionally a region of it) or a shape
// (rectangle, rounded rectangle, ellipse) filling the node's rectangle, tinted by `color`. A fill
// method other than None shows only `fillAmount` (0..1) of it: horizontally or vertically from the
// origin edge, or radially about the centre starting from the origin side.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

enum class UIImageShape { Rectangle, RoundedRectangle, Ellipse };
enum class UIFillMethod { None, Horizontal, Vertical, Radial };
// Horizontal fills take Left or Right, vertical ones Bottom or Top; radial fills start at that side.
enum class UIFillOrigin { Left, Right, Bottom, Top };

class UIImage : public UIGraphic {
public:
    UIImageShape shape = UIImageShape::Rectangle;
    float cornerRadius = 12;  // canvas units, rounded rectangles
    std::string texture;      // resource path ("UI/Icons/Sword"); empty draws the shape in `color`
    Rect textureRect;         // region in texture pixels; empty: the whole texture
    UIFillMethod fillMethod = UIFillMethod::None;
    UIFillOrigin fillOrigin = UIFillOrigin::Left;
    bool fillClockwise = true;
    float fillAmount = 1;
    // Without a texture: a gradient over the rectangle (tinted by `color`) in place of the flat
    // colour.
    GradientMode gradientMode = GradientMode::None;
    Gradient gradient;

    // Set by the owning widget for its pressed/hovered/disabled looks; empty keeps `texture`.
    std::string stateTexture;

    // A material whose "_BlurAmount" / "_Blur" (fractions of the screen width) blurs the image along
    // x with faded copies on both sides; null: drawn plainly.
    std::shared_ptr<Material> material;
    void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
    const std::shared_ptr<Material>& GetMaterial() const { return material; }

    float GetFillAmount() const { return fillAmount; }
    void SetFillAmount(float v) { fillAmount = Clamp01(v); }

    // The filled part as convex polygons in local units (empty when nothing shows).
    std::vector<std::vector<Vec2>> FilledPolygons(const Rect& local, float pixelsPerUnit) const;

protected:
    void Draw(Canvas& canvas, const uilayout::Frame& frame, float alpha, UISystem& ui) override;
};

}  // namespace engine
