#pragma once
// The physics world's own overlap geometry (sensors and queries); not part of the engine's interface.
#include <box2d/box2d.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"

namespace engine::overlap {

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
        b2Vec2 lo, hi;
    };
    int count = 0;
    Piece piece[Shape::kMaxPieces];
    b2Vec2 lo{}, hi{};

    void Build(const ShapePiece* p, int n);
    bool Overlaps(const Parts& o) const;
};

}  // namespace engine::overlap
