#pragma once
// The physics world's own overlap geometry (sensors and queries); not part of the engine's interface.
// Inline: the overlap pass runs these for every shape and candidate pair each step.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"

namespace engine::overlap {

inline bool SameBits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline b2Vec2 ToMeters(Vec2 v) {
    return {v.x / kUnitsPerMeter, v.y / kUnitsPerMeter};
}

// A shape's parts in metres for the overlap tests: circles and oriented boxes, compared exactly
// (separating axes). Box2D's distance routine is not used here: it is made for shapes apart and
// misses overlaps of boxes whose edges line up. Shapes that only touch do not overlap.
struct Parts {
    struct Piece {
        bool circle;
        b2Vec2 c;
        float r;        // circle
        float hx, hy;   // box
        b2Vec2 ux, uy;  // box axes
        b2Vec2 e;       // half the size of its box
        b2Vec2 lo, hi;
    };
    int count = 0;
    Piece piece[Shape::kMaxPieces];
    b2Vec2 lo{}, hi{};

    inline void Build(const ShapePiece* p, int n);
    inline bool Overlaps(const Parts& o) const;
    // The same for two shapes whose boxes (lo, hi) are already known to overlap.
    inline bool OverlapsWithin(const Parts& o) const;
};

// What Shape::OverlapParts keeps: the parts and what they were made from.
struct PartsCache {
    bool made = false;
    uint64_t version = 0;  // the node's transform version
    float key[8] = {};     // linear part of the world matrix, offset, sizes
    Vec2 reach[Shape::kMaxPieces];
    Parts parts;
};

namespace detail {

inline bool Apart(b2Vec2 alo, b2Vec2 ahi, b2Vec2 blo, b2Vec2 bhi) {
    return alo.x >= bhi.x || blo.x >= ahi.x || alo.y >= bhi.y || blo.y >= ahi.y;
}
inline bool CircleInBox(const Parts::Piece& c, const Parts::Piece& b) {
    b2Vec2 d = c.c - b.c;
    float dx = std::max(std::fabs(b2Dot(d, b.ux)) - b.hx, 0.0f);
    float dy = std::max(std::fabs(b2Dot(d, b.uy)) - b.hy, 0.0f);
    return dx * dx + dy * dy < c.r * c.r;
}
inline float Reach(const Parts::Piece& b, b2Vec2 axis) {
    return b.hx * std::fabs(b2Dot(b.ux, axis)) + b.hy * std::fabs(b2Dot(b.uy, axis));
}
inline bool BoxesMeet(const Parts::Piece& a, const Parts::Piece& b) {
    b2Vec2 d = b.c - a.c;
    for (b2Vec2 axis : {a.ux, a.uy, b.ux, b.uy})
        if (std::fabs(b2Dot(d, axis)) >= Reach(a, axis) + Reach(b, axis)) return false;
    return true;
}
// Two pieces whose boxes overlap.
inline bool MeetWithin(const Parts::Piece& a, const Parts::Piece& b) {
    if (a.circle && b.circle) {
        float r = a.r + b.r;
        return (a.c - b.c).LengthSquared() < r * r;
    }
    if (a.circle) return CircleInBox(a, b);
    if (b.circle) return CircleInBox(b, a);
    return BoxesMeet(a, b);
}
inline bool Meet(const Parts::Piece& a, const Parts::Piece& b) {
    return !Apart(a.lo, a.hi, b.lo, b.hi) && MeetWithin(a, b);
}

}  // namespace detail

inline void Parts::Build(const ShapePiece* p, int n) {
    count = n;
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
        q.e = e;
        q.lo = q.c - e;
        q.hi = q.c + e;
        lo = b2Min(lo, q.lo);
        hi = b2Max(hi, q.hi);
    }
}

inline bool Parts::Overlaps(const Parts& o) const {
    return !detail::Apart(lo, hi, o.lo, o.hi) && OverlapsWithin(o);
}

inline bool Parts::OverlapsWithin(const Parts& o) const {
    // A single piece's box is the shape's box.
    if (count == 1 && o.count == 1) return detail::MeetWithin(piece[0], o.piece[0]);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < o.count; ++j)
            if (detail::Meet(piece[i], o.piece[j])) return true;
    return false;
}

}  // namespace engine::overlap
