/*
 * Turns a node's world matrix and a shape's authored offset and sizes into one to three convex
 * pieces, circles or boxes, in world units. The pieces come from the BuildParts of each kind,
 * which first splits the matrix with FrameOf. GetBounds measures them afresh through WorldPieces,
 * while OverlapParts keeps a converted copy and redoes as little as it can. Both paths share the
 * cached matrix_, refreshed when the node's transform version differs. Enabling a shape adds it to
 * the current physics world; the register functions at the end bind the authored fields to JSON.
 */
#include "engine/physics/Shape.h"

#include <cmath>
#include <cstring>

#include "engine/core/Reflect.h"
#include "engine/physics/Body.h"
#include "engine/physics/OverlapGeometry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Tiny parts make Box2D's polygons degenerate; a hundredth of a unit is far below anything visible.
constexpr float kMinHalf = 0.01f;

// The axes are unit vectors and sx, sy are never negative, so a mirror shows only in an axis
// direction: a = -2, b = 0 gives sx = 2 and xAxis (-1, 0).
struct Frame {
    Vec2 center;
    float sx, sy;  // lengths of the transformed axes
    Vec2 xAxis, yAxis;
};

Frame FrameOf(const Affine2& m, Vec2 offset) {
    Frame f;
    f.center = m.Apply(offset);
    // Unrotated nodes are the common case, and there the length is exact without hypot.
    f.sx = m.b == 0 ? std::fabs(m.a) : std::hypot(m.a, m.b);
    f.sy = m.c == 0 ? std::fabs(m.d) : std::hypot(m.c, m.d);
    // A zero scale leaves no direction to normalise; the default axis avoids dividing by zero.
    f.xAxis = f.sx > 0 ? Vec2{m.a / f.sx, m.b / f.sx} : Vec2{1, 0};
    f.yAxis = f.sy > 0 ? Vec2{m.c / f.sy, m.d / f.sy} : Vec2{0, 1};
    return f;
}

// A box is symmetric under a half turn, so keep its angle in (-90°, 90°]: a mirrored, unrotated box
// then has angle exactly 0.
float BoxAngle(Vec2 axis) {
    if (axis.y == 0) return axis.x > 0 ? axis.y : 0.0f;  // what the lines below give, without atan2
    float a = std::atan2(axis.y, axis.x);
    // Half a turn brings the angle into range: 135° becomes -45°, and -100° becomes 80°.
    if (a > kPi / 2) a -= kPi;
    if (a <= -kPi / 2) a += kPi;
    return a;
}

}  // namespace

Shape::~Shape() {
    if (world_) world_->RemoveShape(this);
}

// Defined here because the header only forward-declares PartsCache, and delete needs the complete
// type.
void Shape::DropParts::operator()(overlap::PartsCache* p) const {
    delete p;
}

// There are three outcomes: nothing changed returns the cache, movement alone shifts the centres,
// anything else rebuilds. The reference points into this shape's cache, so a later call can
// overwrite what it shows.
const overlap::Parts& Shape::OverlapParts() const {
    if (!parts_) parts_.reset(new overlap::PartsCache);
    overlap::PartsCache& k = *parts_;
    uint64_t version = GetNode().TransformVersion();
    if (version != matrixVersion_) {
        matrix_ = GetNode().WorldMatrix();
        matrixVersion_ = version;
    }
    const Affine2& m = matrix_;
    // Everything but the translation, compared bit for bit (so -0 and NaN count as changes) and one
    // by one (a wide compare of numbers just written stalls).
    float sizes[2];
    Sizes(sizes);
    const float* key = k.key;
    bool same = k.made && overlap::SameBits(m.a, key[0]) && overlap::SameBits(m.b, key[1]) &&
                overlap::SameBits(m.c, key[2]) && overlap::SameBits(m.d, key[3]) &&
                overlap::SameBits(offset.x, key[4]) && overlap::SameBits(offset.y, key[5]) &&
                overlap::SameBits(sizes[0], key[6]) && overlap::SameBits(sizes[1], key[7]);
    // The key leaves out the translation, so the version must match too. The version alone is not
    // enough either, as offset and sizes are plain fields that can be set without touching the
    // node.
    if (same && version == k.version) return k.parts;
    k.version = version;
    if (!same) {
        ShapePiece pieces[kMaxPieces];
        int n = BuildParts(m, pieces, k.reach);
        k.parts.Build(pieces, n);
        const float made[8] = {m.a, m.b, m.c, m.d, offset.x, offset.y, sizes[0], sizes[1]};
        // The order here must match the key[0] to key[7] comparisons above.
        std::memcpy(k.key, made, sizeof made);
        k.made = true;
        return k.parts;
    }
    // Moved only: the centres as BuildParts and Parts::Build would make them.
    Vec2 center = m.Apply(offset);
    overlap::Parts& p = k.parts;
    // An inverted infinite box, so the first piece replaces both corners.
    p.lo = {INFINITY, INFINITY};
    p.hi = {-INFINITY, -INFINITY};
    for (int i = 0; i < p.count; ++i) {
        overlap::Parts::Piece& q = p.piece[i];
        // Part 0 sits on the centre itself, and BuildParts never fills reach[0]. The sum is made
        // in world units before conversion, the order a full build uses.
        q.c = overlap::ToMeters(i == 0 ? center : center + k.reach[i]);
        q.lo = q.c - q.e;
        q.hi = q.c + q.e;
        p.lo = b2Min(p.lo, q.lo);
        p.hi = b2Max(p.hi, q.hi);
    }
    return p;
}

Body* Shape::AttachedBody() const {
    return GetNode().FindInAncestors<Body>();
}

const char* ShapeTypeName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Box:
            return "BoxShape";
        case ShapeKind::Circle:
            return "CircleShape";
        case ShapeKind::Capsule:
            return "CapsuleShape";
    }
    return "Shape";
}

bool PiecesWithinReach(const ShapePiece* pieces, int count) {
    for (int i = 0; i < count; ++i) {
        const ShapePiece& p = pieces[i];
        // Half the diagonal covers a box at any angle: half extents (3, 4) reach 5, so a centre at
        // x = 999996 fails the limit of 1e6.
        float reach = p.kind == ShapePiece::Circle ? p.radius : std::hypot(p.half.x, p.half.y);
        // Checked first because NaN compares false and would slip through the limit test below.
        for (float v : {p.center.x, p.center.y, reach})
            if (!std::isfinite(v)) return false;
        if (std::fabs(p.center.x) + reach > kMaxShapeReach || std::fabs(p.center.y) + reach > kMaxShapeReach)
            return false;
    }
    return true;
}

int Shape::WorldPieces(ShapePiece out[kMaxPieces]) const {
    uint64_t version = GetNode().TransformVersion();
    if (version != matrixVersion_) {
        matrix_ = GetNode().WorldMatrix();
        matrixVersion_ = version;
    }
    return BuildPieces(matrix_, out);
}

Bounds Shape::GetBounds() const {
    ShapePiece p[kMaxPieces];
    int n = WorldPieces(p);
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (int i = 0; i < n; ++i) {
        Vec2 e;
        if (p[i].kind == ShapePiece::Circle) {
            e = {p[i].radius, p[i].radius};
        } else {
            // Extents of the rotated box along the world axes: half (2, 1) at 90° gives (1, 2).
            float c = std::fabs(std::cos(p[i].angle)), s = std::fabs(std::sin(p[i].angle));
            e = {c * p[i].half.x + s * p[i].half.y, s * p[i].half.x + c * p[i].half.y};
        }
        lo = {std::min(lo.x, p[i].center.x - e.x), std::min(lo.y, p[i].center.y - e.y)};
        hi = {std::max(hi.x, p[i].center.x + e.x), std::max(hi.y, p[i].center.y + e.y)};
    }
    float z = GetNode().WorldPosition().z;
    return {{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, z}, {hi.x - lo.x, hi.y - lo.y, 0}};
}

void Shape::OnEnable() {
    PhysicsWorld::Current().AddShape(this);
}

// Leaves the world recorded in world_, which need not be the current one.
void Shape::OnDisable() {
    if (world_) world_->RemoveShape(this);
}

// Sizes must report each number BuildParts reads besides the offset; one left out would let
// OverlapParts return stale geometry.
void BoxShape::Sizes(float out[2]) const {
    out[0] = size.x;
    out[1] = size.y;
}

int BoxShape::BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2*) const {
    Frame f = FrameOf(m, offset);
    out[0].kind = ShapePiece::Box;
    out[0].center = f.center;
    out[0].half = {std::max(kMinHalf, std::fabs(size.x) * f.sx * 0.5f),
                   std::max(kMinHalf, std::fabs(size.y) * f.sy * 0.5f)};
    // Only the x axis sets the rotation; the y axis contributes just its length.
    out[0].angle = BoxAngle(f.xAxis);
    return 1;
}

void CircleShape::Sizes(float out[2]) const {
    out[0] = radius;
    // OverlapParts compares both slots, so the unused one needs a fixed value.
    out[1] = 0;
}

int CircleShape::BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2*) const {
    Frame f = FrameOf(m, offset);
    out[0].kind = ShapePiece::Circle;
    out[0].center = f.center;
    out[0].radius = std::max(kMinHalf, std::fabs(radius) * std::max(f.sx, f.sy));
    return 1;
}

void CapsuleShape::Sizes(float out[2]) const {
    out[0] = radius;
    out[1] = height;
}

int CapsuleShape::BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2 reach[kMaxPieces]) const {
    Frame f = FrameOf(m, offset);
    float r = std::max(kMinHalf, std::fabs(radius) * f.sx);
    // With radius 0.5, height 2 and no scaling, segment is 0.5: caps centred 0.5 above and below
    // the centre, 2 units in all. Height 1 gives 0 and falls to the circle below.
    float segment = std::fabs(height) * f.sy * 0.5f - r;  // centre to cap centre
    if (segment < kMinHalf) {                             // no longer than it is wide: a circle
        out[0].kind = ShapePiece::Circle;
        out[0].center = f.center;
        out[0].radius = r;
        return 1;
    }
    out[0].kind = ShapePiece::Box;
    out[0].center = f.center;
    out[0].half = {r, segment};
    out[0].angle = BoxAngle({f.yAxis.y, -f.yAxis.x});  // the box's x axis is across the capsule
    for (int i = 1; i <= 2; ++i) {
        // Independent of the centre, which lets OverlapParts reuse it after a move.
        reach[i] = f.yAxis * (i == 1 ? segment : -segment);
        out[i].kind = ShapePiece::Circle;
        out[i].center = f.center + reach[i];
        out[i].radius = r;
    }
    return 3;
}

namespace {

// Accepts [x, y] or [x, y, z] (z dropped), as data written for 3D volumes has it.
template <class C>
void PlaneVectorField(ComponentRegistrar<C>& r, const std::string& name, Vec2 C::*member) {
    // Reads into a local first, so a failed read leaves the member as it was.
    r.Custom(name, [member](C& c, const Json& j, LoadContext& ctx, std::string& err) {
        Vec3 v;
        if (!FieldCodec<Vec3>::Read(j, v, ctx, err)) return false;
        c.*member = v.xy();
        return true;
    });
}

template <class C>
void ShapeFields(ComponentRegistrar<C>& r) {
    PlaneVectorField<C>(r, "offset", &C::offset);
    // The members are inherited, so &C::sensor has type bool Shape::*; these typed pointers
    // convert it to a member of C before Field sees it.
    bool C::*sensor = &C::sensor;
    float C::*friction = &C::friction;
    r.Field("sensor", sensor);
    r.Field("friction", friction);
    // Goes through SetEnabled instead of a member pointer, and only once the value has been read.
    r.Custom("enabled", [](C& c, const Json& j, LoadContext& ctx, std::string& err) {
        bool on = true;
        if (!FieldCodec<bool>::Read(j, on, ctx, err)) return false;
        c.SetEnabled(on);
        return true;
    });
}

}  // namespace

// The name given here must stay equal to what ShapeTypeName returns for the kind.
void RegisterBoxShape(TypeRegistry& types) {
    RegisterComponent<BoxShape>(types, "BoxShape", [](auto& r) {
        ShapeFields<BoxShape>(r);
        PlaneVectorField<BoxShape>(r, "size", &BoxShape::size);
    });
}
void RegisterCircleShape(TypeRegistry& types) {
    RegisterComponent<CircleShape>(types, "CircleShape", [](auto& r) {
        ShapeFields<CircleShape>(r);
        r.Field("radius", &CircleShape::radius);
    });
}
void RegisterCapsuleShape(TypeRegistry& types) {
    RegisterComponent<CapsuleShape>(types, "CapsuleShape", [](auto& r) {
        ShapeFields<CapsuleShape>(r);
        r.Field("radius", &CapsuleShape::radius);
        r.Field("height", &CapsuleShape::height);
    });
}

}  // namespace engine
