#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderCodecs.h"

namespace engine {

template <>
struct EnumNames<SpriteShape> {
    static const std::vector<std::pair<const char*, SpriteShape>>& Table() {
        static const std::vector<std::pair<const char*, SpriteShape>> t = {
            {"Rectangle", SpriteShape::Rectangle},
            {"RoundedRectangle", SpriteShape::RoundedRectangle},
            {"Circle", SpriteShape::Circle},
            {"Capsule", SpriteShape::Capsule},
            {"Polygon", SpriteShape::Polygon}};
        return t;
    }
};

void RegisterSprite(TypeRegistry& types) {
    RegisterComponent<Sprite>(types, "Sprite", [](auto& r) {
        r.Field("shape", &Sprite::shape);
        r.Field("size", &Sprite::size);
        r.Field("pivot", &Sprite::pivot);
        r.Field("cornerRadius", &Sprite::cornerRadius);
        r.Field("points", &Sprite::points);
        r.Field("color", &Sprite::color);
        r.Custom("texture", [](Sprite& s, const Json& j, LoadContext& ctx, std::string& err) {
            return ReadFilePath(j, s.texture, ctx, ".png", err);
        });
        r.Field("textureRect", &Sprite::textureRect);
        r.Field("flipX", &Sprite::flipX);
        r.Field("flipY", &Sprite::flipY);
        r.Field("gradientMode", &Sprite::gradientMode);
        r.Field("gradient", &Sprite::gradient);
        r.Field("crop", &Sprite::crop);
        DrawableFields(r);
    });
}

namespace {

int Segments(float pixelRadius, float turn) {
    return std::clamp(SaturatingInt(double(pixelRadius) * 1.2 * turn),
                      std::max(2, SaturatingInt(12.0 * turn)), std::max(2, SaturatingInt(64.0 * turn)));
}

void Arc(std::vector<Vec2>& out, Vec2 c, float rx, float ry, float fromDeg, float toDeg, int seg) {
    for (int i = 0; i <= seg; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * i / seg) * kDegToRad;
        out.push_back(c + Vec2{std::cos(a) * rx, std::sin(a) * ry});
    }
}

// Keeps the part of a convex polygon on one side of an axis-aligned line. Only edges along the
// line's normal are cut (the cut lies on the edge drawn before); a slanted edge keeps its far point,
// so that every edge left in view is drawn between the same points as the whole shape's.
void KeepSide(std::vector<Vec2>& poly, bool vertical, float at, bool keepBelow) {
    std::vector<Vec2> out;
    auto side = [&](Vec2 p) {
        float d = (vertical ? p.x : p.y) - at;
        return keepBelow ? -d : d;
    };
    auto push = [&](Vec2 p) {
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    };
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        float da = side(a), db = side(b);
        if (da >= 0) push(a);
        if ((da >= 0) == (db >= 0)) continue;
        if (vertical ? a.y == b.y : a.x == b.x)
            push(a + (b - a) * (da / (da - db)));
        else
            push(da >= 0 ? b : a);
    }
    if (out.size() > 1 && out.front() == out.back()) out.pop_back();
    poly.swap(out);
}

}  // namespace

void Sprite::Submit(DrawList& out) {
    const Affine2 m = GetNode().WorldMatrix();
    Vec2 ws = GetNode().WorldScale();
    float pixelScale = out.pixelsPerUnit * std::max(std::fabs(ws.x), std::fabs(ws.y));
    float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;

    const Texture* tex = nullptr;
    int texelsW = 0, texelsH = 0;
    if (!texture.empty() && out.loadTexture)
        tex = out.loadTexture(texture);
    else if (gradientMode != GradientMode::None && out.gradientTexture) {
        // As many texels as the rectangle covers pixels, so the dither lands 1:1 on the screen.
        float pw = std::fabs(size.x * ws.x) * out.pixelsPerUnit,
              ph = std::fabs(size.y * ws.y) * out.pixelsPerUnit;
        texelsW = SaturatingInt(std::ceil(std::min(pw, 4096.0f)));
        texelsH = SaturatingInt(std::ceil(std::min(ph, 4096.0f)));
        tex = out.gradientTexture(gradient, gradientMode, texelsW, texelsH);
    }
    // A vertical gradient's texture is narrower than the rectangle (its dither repeats across):
    // tiles side by side repeat it.
    if (tex && gradientMode == GradientMode::Vertical && tex->Width() < texelsW) {
        out.texture = tex;
        float v0 = flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;  // at the rectangle's top and bottom
        auto corner = [&](float fx, float fy, Vec2 uv) {
            out.vertices.push_back({m.Apply({x0 + (x1 - x0) * fx, y1 - (y1 - y0) * fy}), color, uv});
        };
        for (const GradientTile& t : GradientTiles(texelsW)) {
            // Fractions of the width from the left, as the whole texture would map them.
            float a = flipX ? 1 - t.from : t.from, b = flipX ? 1 - t.to : t.to;
            int base = static_cast<int>(out.vertices.size());
            corner(a, 0, {0, v0});
            corner(b, 0, {t.uvTo, v0});
            corner(b, 1, {t.uvTo, v1});
            corner(a, 1, {0, v1});
            // A fan about the centre, as below: SDL draws a two-triangle rectangle as a copy of
            // whole pixels, which would open seams between the tiles.
            corner((a + b) * 0.5f, 0.5f, {t.uvTo * 0.5f, 0.5f});
            out.indices.insert(out.indices.end(), {base + 4, base, base + 1, base + 4, base + 1, base + 2,
                                                   base + 4, base + 2, base + 3, base + 4, base + 3, base});
        }
        return;
    }
    {
        if (tex) {
            bool whole = !(textureRect.w > 0 && textureRect.h > 0) || texture.empty();
            Rect reg = !whole ? textureRect : Rect{0, 0, float(tex->Width()), float(tex->Height())};
            float u0 = reg.x / tex->Width(), v0 = reg.y / tex->Height();
            float u1 = (reg.x + reg.w) / tex->Width(), v1 = (reg.y + reg.h) / tex->Height();
            if (flipX) std::swap(u0, u1);
            if (flipY) std::swap(v0, v1);
            out.texture = tex;
            // A fan about the centre: SDL draws a two-triangle rectangle as a plain copy, which
            // loses a mirrored mapping.
            out.vertices = {
                {m.Apply({x0, y1}), color, {u0, v0}},
                {m.Apply({x1, y1}), color, {u1, v0}},
                {m.Apply({x1, y0}), color, {u1, v1}},
                {m.Apply({x0, y0}), color, {u0, v1}},
                {m.Apply({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}), color, {(u0 + u1) * 0.5f, (v0 + v1) * 0.5f}}};
            out.indices = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
            return;
        }
    }

    std::vector<Vec2> pts;
    float w = size.x, h = size.y;
    Vec2 mid{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
    switch (shape) {
        case SpriteShape::Rectangle:
            pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            break;
        case SpriteShape::RoundedRectangle: {
            float r = std::clamp(cornerRadius, 0.0f, std::min(std::fabs(w), std::fabs(h)) * 0.5f);
            if (r <= 0) {
                pts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                break;
            }
            int seg = Segments(r * pixelScale, 0.25f);
            Arc(pts, {x1 - r, y0 + r}, r, r, -90, 0, seg);
            Arc(pts, {x1 - r, y1 - r}, r, r, 0, 90, seg);
            Arc(pts, {x0 + r, y1 - r}, r, r, 90, 180, seg);
            Arc(pts, {x0 + r, y0 + r}, r, r, 180, 270, seg);
            break;
        }
        case SpriteShape::Circle: {
            int seg = Segments(std::max(std::fabs(w), std::fabs(h)) * 0.5f * pixelScale, 1);
            for (int i = 0; i < seg; ++i) {
                float a = 2 * kPi * i / seg;
                pts.push_back(mid + Vec2{std::cos(a) * w * 0.5f, std::sin(a) * h * 0.5f});
            }
            break;
        }
        case SpriteShape::Capsule: {
            bool horizontal = std::fabs(w) >= std::fabs(h);
            float r = (horizontal ? std::fabs(h) : std::fabs(w)) * 0.5f;
            int seg = Segments(r * pixelScale, 0.5f);
            if (horizontal) {
                Arc(pts, {x1 - r, mid.y}, r, r, -90, 90, seg);
                Arc(pts, {x0 + r, mid.y}, r, r, 90, 270, seg);
            } else {
                Arc(pts, {mid.x, y1 - r}, r, r, 0, 180, seg);
                Arc(pts, {mid.x, y0 + r}, r, r, 180, 360, seg);
            }
            break;
        }
        case SpriteShape::Polygon:
            pts = points;
            break;
    }
    if (crop.w > 0 && crop.h > 0) {
        KeepSide(pts, true, crop.x, false);
        KeepSide(pts, true, crop.x + crop.w, true);
        KeepSide(pts, false, crop.y, false);
        KeepSide(pts, false, crop.y + crop.h, true);
    }
    for (auto& p : pts) p = m.Apply(p);
    out.AddConvex(pts, color);
}

}  // namespace engine
