/*
 * Tests whether two shapes, each made of circles and oriented boxes, overlap. Build converts the
 * pieces to metres and gives each piece, and the whole shape, an axis-aligned bounding box;
 * Overlaps uses these to reject distant pairs cheaply before the exact tests. All comparisons
 * count mere touching as apart.
 */
#include "engine/physics/OverlapGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::overlap {

namespace {

bool Apart(b2Vec2 alo, b2Vec2 ahi, b2Vec2 blo, b2Vec2 bhi) {
    return alo.x >= bhi.x || blo.x >= ahi.x || alo.y >= bhi.y || blo.y >= ahi.y;
}
// Measures from the circle's centre to the nearest point of the box, in the box's own axes. Half
// sizes 2 by 1 and a centre at (3, 0) give dx = 1, dy = 0, so radius 1 only touches.
bool CircleInBox(const Parts::Piece& c, const Parts::Piece& b) {
    b2Vec2 d = c.c - b.c;
    float dx = std::max(std::fabs(b2Dot(d, b.ux)) - b.hx, 0.0f);
    float dy = std::max(std::fabs(b2Dot(d, b.uy)) - b.hy, 0.0f);
    return dx * dx + dy * dy < c.r * c.r;
}
// Half the length of the box's shadow on the axis.
float Reach(const Parts::Piece& b, b2Vec2 axis) {
    return b.hx * std::fabs(b2Dot(b.ux, axis)) + b.hy * std::fabs(b2Dot(b.uy, axis));
}
// Separating axes: two boxes are apart exactly when a gap shows along one of their four edge
// directions.
bool BoxesMeet(const Parts::Piece& a, const Parts::Piece& b) {
    b2Vec2 d = b.c - a.c;
    for (b2Vec2 axis : {a.ux, a.uy, b.ux, b.uy})
        if (std::fabs(b2Dot(d, axis)) >= Reach(a, axis) + Reach(b, axis)) return false;
    return true;
}
bool Meet(const Parts::Piece& a, const Parts::Piece& b) {
    if (Apart(a.lo, a.hi, b.lo, b.hi)) return false;
    if (a.circle && b.circle) {
        float r = a.r + b.r;
        return (a.c - b.c).LengthSquared() < r * r;
    }
    if (a.circle) return CircleInBox(a, b);
    if (b.circle) return CircleInBox(b, a);
    return BoxesMeet(a, b);
}

}  // namespace

void Parts::Build(const ShapePiece* p, int n) {
    count = n;
    // Starts inside out so the first piece sets both corners; with no pieces it stays so and
    // Overlaps gives false.
    lo = {INFINITY, INFINITY};
    hi = {-INFINITY, -INFINITY};
    for (int i = 0; i < n; ++i) {
        Piece& q = piece[i];
        q.circle = p[i].kind == ShapePiece::Circle;
        q.c = ToMeters(p[i].center);
        b2Vec2 e;
        if (q.circle) {
            q.r = p[i].radius / kUnitsPerMeter;
            e = {q.r, q.r};
        } else {
            q.hx = p[i].half.x / kUnitsPerMeter;
            q.hy = p[i].half.y / kUnitsPerMeter;
            float cs = p[i].angle == 0 ? 1.0f : std::cos(p[i].angle);
            float sn = p[i].angle == 0 ? 0.0f : std::sin(p[i].angle);
            q.ux = {cs, sn};
            q.uy = {-sn, cs};
            e = {std::fabs(cs) * q.hx + std::fabs(sn) * q.hy, std::fabs(sn) * q.hx + std::fabs(cs) * q.hy};
        }
        q.lo = q.c - e;
        q.hi = q.c + e;
        lo = b2Min(lo, q.lo);
        hi = b2Max(hi, q.hi);
    }
}

bool Parts::Overlaps(const Parts& o) const {
    if (Apart(lo, hi, o.lo, o.hi)) return false;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < o.count; ++j)
            if (Meet(piece[i], o.piece[j])) return true;
    return false;
}

}  // namespace engine::overlap
