/*
 * Turns an image into triangles for the canvas. The shape's outline is built as a convex polygon
 * in local units, cut down to the filled part, given texture coordinates and fanned into an index
 * list. FilledPolygons does the geometry, while Draw picks the texture or gradient, cuts gradient
 * tiles where needed and maps points to the screen. The clipping and the fans both rely on the
 * polygons being convex. The first part registers the enum names and the fields for loading.
 */
#include "engine/ui/UIImage.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/render/RenderCodecs.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UISystem.h"

namespace engine {

// The tables in these specializations are function-local statics, built on first use, so they do
// not depend on the order in which other statics are initialized.
template <>
struct EnumNames<UIImageShape> {
    static const std::vector<std::pair<const char*, UIImageShape>>& Table() {
        static const std::vector<std::pair<const char*, UIImageShape>> t = {
            {"Rectangle", UIImageShape::Rectangle},
            {"RoundedRectangle", UIImageShape::RoundedRectangle},
            {"Ellipse", UIImageShape::Ellipse}};
        return t;
    }
};
template <>
struct EnumNames<UIFillMethod> {
    static const std::vector<std::pair<const char*, UIFillMethod>>& Table() {
        static const std::vector<std::pair<const char*, UIFillMethod>> t = {
            {"None", UIFillMethod::None},
            {"Horizontal", UIFillMethod::Horizontal},
            {"Vertical", UIFillMethod::Vertical},
            {"Radial", UIFillMethod::Radial}};
        return t;
    }
};
template <>
struct EnumNames<UIFillOrigin> {
    static const std::vector<std::pair<const char*, UIFillOrigin>>& Table() {
        static const std::vector<std::pair<const char*, UIFillOrigin>> t = {{"Left", UIFillOrigin::Left},
                                                                            {"Right", UIFillOrigin::Right},
                                                                            {"Bottom", UIFillOrigin::Bottom},
                                                                            {"Top", UIFillOrigin::Top}};
        return t;
    }
};

void RegisterUIImage(TypeRegistry& types) {
    RegisterComponent<UIImage>(types, "UIImage", [](auto& r) {
        // The member is declared in UIGraphic, so &UIImage::color is a pointer to a UIGraphic
        // member; the field type is spelled out rather than left to deduction from it.
        r.template Field<Color>("color", &UIImage::color);
        r.template Field<bool>("raycastTarget", &UIImage::raycastTarget);
        r.Field("shape", &UIImage::shape);
        r.Field("cornerRadius", &UIImage::cornerRadius);
        r.Custom("texture", [](UIImage& i, const Json& j, LoadContext& ctx, std::string& err) {
            return ReadFilePath(j, i.texture, ctx, ".png", err);
        });
        r.Field("textureRect", &UIImage::textureRect);
        r.Field("fillMethod", &UIImage::fillMethod);
        r.Field("fillOrigin", &UIImage::fillOrigin);
        r.Field("fillClockwise", &UIImage::fillClockwise);
        r.Field("gradientMode", &UIImage::gradientMode);
        r.Field("gradient", &UIImage::gradient);
        // Goes through SetFillAmount so that loaded values are clamped: 1.5 is stored as 1. A
        // failed read leaves the amount as it was.
        r.Custom("fillAmount", [](UIImage& img, const Json& j, LoadContext& ctx, std::string& err) {
            float v = 0;
            if (!FieldCodec<float>::Read(j, v, ctx, err)) return false;
            img.SetFillAmount(v);
            return true;
        });
    });
}

namespace {

using Polygon = std::vector<Vec2>;

// Keeps the part of a convex polygon where dot(p - origin, normal) >= 0.
Polygon ClipHalfPlane(const Polygon& in, Vec2 origin, Vec2 normal) {
    // Walks the edges, including the one from the last point back to the first. An empty input
    // gives an empty result.
    Polygon out;
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = in[i], b = in[(i + 1) % n];
        float da = Vec2::Dot(a - origin, normal), db = Vec2::Dot(b - origin, normal);
        if (da >= 0) out.push_back(a);
        // The ends lie on different sides here, so da - db is not zero. With da = 3 and db = -1
        // the crossing is 3/4 of the way from a to b. If a lies exactly on the line and b outside,
        // a is added twice, which only yields a triangle without area.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// Builds the shape's convex outline, counter-clockwise with y up for positive sizes. `px` is
// screen pixels per local unit and sets how finely curves are divided.
Polygon Outline(UIImageShape shape, const Rect& r, float radius, float px) {
    Polygon p;
    if (shape == UIImageShape::Ellipse) {
        // One point per four pixels of the longer side, within 16..96: 200 units at one pixel per
        // unit give 50 points.
        int n = uilayout::SafeCount(std::max(r.w, r.h) * px * 0.25f, 16, 96);
        Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            p.push_back({c.x + std::cos(a) * r.w / 2, c.y + std::sin(a) * r.h / 2});
        }
        return p;
    }
    // At most half the shorter side, so that opposite corners cannot overlap: a 100 x 40 rectangle
    // with radius 30 gets 20.
    float rad = std::clamp(radius, 0.0f, std::min(std::fabs(r.w), std::fabs(r.h)) / 2);
    if (shape == UIImageShape::Rectangle || rad * px < 0.5f)
        return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    // A radius of 12 at one pixel per unit gives 7 segments, so 8 points per corner.
    int seg = uilayout::SafeCount(rad * px * 0.6f, 3, 16);
    // Bottom right, top right, top left, bottom left: the order must match the quarter arcs below,
    // which start at -90° and advance by 90°.
    const Vec2 centres[4] = {{r.x + r.w - rad, r.y + rad},
                             {r.x + r.w - rad, r.y + r.h - rad},
                             {r.x + rad, r.y + r.h - rad},
                             {r.x + rad, r.y + rad}};
    for (int k = 0; k < 4; ++k) {
        float a0 = -kPi / 2 + k * kPi / 2;
        // Both ends of the arc are included; the straight sides come from joining one corner's
        // last point to the next corner's first.
        for (int i = 0; i <= seg; ++i) {
            float a = a0 + (kPi / 2) * i / seg;
            p.push_back({centres[k].x + std::cos(a) * rad, centres[k].y + std::sin(a) * rad});
        }
    }
    return p;
}

// Degrees counter-clockwise from the right, with y up.
float OriginAngle(UIFillOrigin o) {
    switch (o) {
        case UIFillOrigin::Right:
            return 0;
        case UIFillOrigin::Top:
            return 90;
        case UIFillOrigin::Left:
            return 180;
        case UIFillOrigin::Bottom:
            return -90;
    }
    return -90;
}

}  // namespace

// None, horizontal and vertical fills give at most one polygon; a partial radial fill can give up
// to four, one per cone.
std::vector<std::vector<Vec2>> UIImage::FilledPolygons(const Rect& r, float px) const {
    std::vector<Polygon> out;
    // Zero, NaN and infinite sizes stop here, because the radial branch and Draw's texture
    // coordinates divide by the width and height. Negative sizes go on.
    if (!(std::fabs(r.w) > 0) || !(std::fabs(r.h) > 0) || !std::isfinite(r.w) || !std::isfinite(r.h))
        return out;
    Polygon whole = Outline(shape, r, cornerRadius, px);
    // fillAmount is a public member and can be written without SetFillAmount, so it is bounded
    // again; a non-finite amount shows nothing.
    float f = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 0.0f;
    if (fillMethod == UIFillMethod::None || f >= 1) {
        out.push_back(std::move(whole));
        return out;
    }
    if (f <= 0) return out;
    Polygon part;
    switch (fillMethod) {
        case UIFillMethod::Horizontal:
            // Any origin but Right fills from the left. At width 200 and f = 0.25, Right keeps x
            // from r.x + 150 on and Left keeps x up to r.x + 50.
            if (fillOrigin == UIFillOrigin::Right)
                part = ClipHalfPlane(whole, {r.x + r.w * (1 - f), 0}, {1, 0});
            else
                part = ClipHalfPlane(whole, {r.x + r.w * f, 0}, {-1, 0});
            break;
        case UIFillMethod::Vertical:
            if (fillOrigin == UIFillOrigin::Top)
                part = ClipHalfPlane(whole, {0, r.y + r.h * (1 - f)}, {0, 1});
            else
                part = ClipHalfPlane(whole, {0, r.y + r.h * f}, {0, -1});
            break;
        default: {
            // Angles are measured on the rectangle squeezed to a square, so a quarter fill is a
            // quadrant whatever the aspect; the sweep is cut into convex cones of at most 90°.
            Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
            Vec2 inv{2 / r.w, 2 / r.h};
            // Angles grow counter-clockwise, so a clockwise fill steps downwards.
            float sweep = f * 360, start = OriginAngle(fillOrigin), dir = fillClockwise ? -1.0f : 1.0f;
            // The small subtraction keeps rounding from adding an extra sliver at exact multiples
            // of 90°. For f = 0.6 the sweep is 216°, so three cones of 72°; clockwise from Top
            // they run 90 to 18, 18 to -54 and -54 to -126.
            int pieces = static_cast<int>(std::ceil(sweep / 90 - 1e-4f));
            float step = sweep / pieces;
            for (int i = 0; i < pieces; ++i) {
                float a0 = (start + dir * step * i) * kDegToRad,
                      a1 = (start + dir * step * (i + 1)) * kDegToRad;
                // Sorting the two edges lets the same pair of cuts serve both directions.
                float lo = std::min(a0, a1), hi = std::max(a0, a1);
                Vec2 ulo{std::cos(lo), std::sin(lo)}, uhi{std::cos(hi), std::sin(hi)};
                // Scaling the normal by inv makes the dot product equal the cross product of the
                // edge direction with the squeezed point. This cut keeps what lies
                // counter-clockwise of lo, the next what lies clockwise of hi; both together give
                // the cone because it is narrower than 180°.
                Polygon p = ClipHalfPlane(whole, c, {-ulo.y * inv.x, ulo.x * inv.y});
                p = ClipHalfPlane(p, c, {uhi.y * inv.x, -uhi.x * inv.y});
                if (p.size() >= 3) out.push_back(std::move(p));
            }
            return out;
        }
    }
    if (part.size() >= 3) out.push_back(std::move(part));
    return out;
}

namespace {

// The part of a convex polygon whose texture coordinate u lies in [from, to].
template <class UvAt>
std::vector<Vec2> ClipToColumns(const std::vector<Vec2>& poly, float from, float to, UvAt uvAt) {
    // Cuts first at `from`, then cuts that result at `to`. Interpolating along an edge is exact
    // because uvAt is affine, so u changes linearly between two points.
    std::vector<Vec2> cur = poly, next;
    for (int side = 0; side < 2; ++side) {
        next.clear();
        auto inside = [&](Vec2 p) { return side == 0 ? uvAt(p).x - from : to - uvAt(p).x; };
        for (size_t i = 0; i < cur.size(); ++i) {
            Vec2 a = cur[i], b = cur[(i + 1) % cur.size()];
            float da = inside(a), db = inside(b);
            if (da >= 0) next.push_back(a);
            if ((da >= 0) != (db >= 0)) next.push_back(a + (b - a) * (da / (da - db)));
        }
        cur.swap(next);
    }
    return cur;
}

}  // namespace

void UIImage::Draw(Canvas& canvas, const uilayout::Frame& frame, float alpha, UISystem& ui) {
    Color c = FinalColor(alpha);
    // Leaves before any texture is loaded or gradient built for an image that would not show.
    if (c.a <= 0) return;
    const Rect& r = frame.local;
    const std::string& texPath = stateTexture.empty() ? texture : stateTexture;
    const Texture* tex = texPath.empty() ? nullptr : ui.LoadTexture(canvas, texPath);
    Rect region{0, 0, 1, 1};
    if (tex) {
        // Texture pixels become fractions: in a 256 pixel wide texture, x = 128 and w = 64 give
        // 0.5 and 0.25.
        if (textureRect.w > 0 && textureRect.h > 0)
            region = {textureRect.x / tex->Width(), textureRect.y / tex->Height(),
                      textureRect.w / tex->Width(), textureRect.h / tex->Height()};
    }
    float px = uilayout::PixelScale(frame.toScreen);
    // Owns the gradient texture until the draws below are done, as `tex` is only a raw pointer to
    // it.
    std::shared_ptr<Texture> shade;
    int texelsW = 0, texelsH = 0;
    if (!tex && gradientMode != GradientMode::None) {
        // The size in screen pixels, capped so that a huge rectangle does not ask for a huge
        // texture.
        float pw = std::min(std::fabs(r.w) * px, 4096.0f), ph = std::min(std::fabs(r.h) * px, 4096.0f);
        texelsW = SaturatingInt(std::ceil(pw));
        texelsH = SaturatingInt(std::ceil(ph));
        shade = canvas.GradientTexture(gradient, gradientMode, texelsW, texelsH);
        tex = shade.get();
    }
    std::vector<Vertex> verts;
    std::vector<int> idx;
    std::vector<std::vector<Vec2>> polys = FilledPolygons(r, px);
    // A vertical gradient's texture is narrower than the image (its dither repeats across): the
    // polygons are cut into tiles side by side that repeat it.
    std::vector<GradientTile> tiles;
    if (shade && gradientMode == GradientMode::Vertical && shade->Width() < texelsW)
        tiles = GradientTiles(texelsW);
    auto uvAt = [&](Vec2 p) {
        // v is flipped: local y points up, while v = 0 is the top of the texture.
        return Vec2{region.x + region.w * (p.x - r.x) / r.w, region.y + region.h * (1 - (p.y - r.y) / r.h)};
    };
    for (auto& whole : polys) {
        std::vector<std::vector<Vec2>> parts;
        std::vector<std::pair<float, float>> spans;  // per part: the tile's start and its uv scale
        if (tiles.empty()) {
            parts.push_back(whole);
            spans.push_back({0, 1});
        } else {
            for (const GradientTile& t : tiles) {
                std::vector<Vec2> part = ClipToColumns(whole, t.from, t.to, uvAt);
                // A tile that misses the polygon is skipped before either push, which keeps
                // `parts` and `spans` matched by index.
                if (part.size() < 3) continue;
                // A fan about the centre, closed: SDL draws a two-triangle rectangle as a copy of
                // whole pixels, which would open seams between the tiles.
                Vec2 centre{};
                for (Vec2 p : part) centre = centre + p;
                centre = centre * (1.0f / float(part.size()));
                // After the insert the first rim point sits at index 1, and repeating it at the
                // end closes the fan: a four-corner tile becomes six points and four triangles.
                part.insert(part.begin(), centre);
                part.push_back(part[1]);
                parts.push_back(std::move(part));
                // For a tile from 0.25 to 0.5 with uvTo 1 the scale is 4, so u = 0.375 becomes
                // 0.5.
                spans.push_back({t.from, t.uvTo / (t.to - t.from)});
            }
        }
        for (size_t k = 0; k < parts.size(); ++k) {
            auto& poly = parts[k];
            // Indices are relative to the shared vertex list, so each fan starts at its own
            // offset.
            int base = static_cast<int>(verts.size());
            for (Vec2 p : poly) {
                Vec2 uv = uvAt(p);
                // Held inside the tile: rounding must not reach past the texture's edge.
                if (!tiles.empty()) uv.x = std::clamp((uv.x - spans[k].first) * spans[k].second, 0.0f, 1.0f);
                verts.push_back({frame.toScreen.Apply(p), c, uv});
            }
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                idx.push_back(base);
                idx.push_back(base + static_cast<int>(i));
                idx.push_back(base + static_cast<int>(i) + 1);
            }
        }
    }
    if (idx.empty()) return;
    float blur = material ? material->GetFloat("_BlurAmount") + material->GetFloat("_Blur") : 0;
    // Amounts of 1 or more draw the plain image, as do zero and negative ones.
    if (blur > 0 && blur < 1) {
        // An image does not move: its blur spreads evenly to both sides.
        float spread = blur * static_cast<float>(canvas.Width());
        const int copies = 3;
        std::vector<Vertex> ghost(verts.size());
        for (int i = copies; i >= 1; --i)
            for (float side : {-1.0f, 1.0f}) {
                // At a spread of 30 pixels the copies sit 30, 20 and 10 pixels away with alpha
                // factors 0.2, 0.3 and 0.4. The farthest go first, so that nearer, stronger ones
                // cover them.
                float dx = spread * side * static_cast<float>(i) / copies;
                float fade = 0.4f * (1.0f - static_cast<float>(i - 1) / (copies + 1));
                for (size_t k = 0; k < verts.size(); ++k) {
                    ghost[k] = verts[k];
                    ghost[k].pos.x += dx;
                    ghost[k].color.a *= fade;
                }
                canvas.DrawTriangles(ghost.data(), static_cast<int>(ghost.size()), idx.data(),
                                     static_cast<int>(idx.size()), tex);
            }
    }
    // Drawn last, so the sharp image lies over its faded copies.
    canvas.DrawTriangles(verts.data(), static_cast<int>(verts.size()), idx.data(),
                         static_cast<int>(idx.size()), tex);
}

}  // namespace engine
