#pragma once
// Collision shapes. A shape belongs to the nearest Body at or above its node (or to the static world
// when there is none) and follows its node: the centre offset, the size and the rotation go through
// the node's world transform, so a negative x scale mirrors the offset. A solid shape pushes other
// bodies; a sensor only reports overlaps (OnOverlapBegin / OnOverlapEnd) and pushes nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Fixture;

namespace engine {

class Body;
class PhysicsWorld;
namespace overlap {
struct Parts;
struct PartsCache;
}  // namespace overlap

enum class ShapeKind { Box, Circle, Capsule };
const char* ShapeTypeName(ShapeKind kind);  // "BoxShape", as data names the component

// An axis-aligned box in world units.
struct Bounds {
    Vec3 center{};
    Vec3 size{};
    Vec3 Min() const { return center - size * 0.5f; }
    Vec3 Max() const { return center + size * 0.5f; }
};

// One convex part of a shape in world units (a capsule is a box between two circles).
struct ShapePiece {
    enum Kind { Circle, Box } kind = Circle;
    Vec2 center{};
    float radius = 0;  // circle
    Vec2 half{};       // box half extents along its own axes
    float angle = 0;   // box rotation, radians
};

// How far a shape may reach from the origin of the world (or of its body), in world units along
// either axis, as the node tree composes it: an authored number may not pass this, and scales
// multiplied down the tree must not either (Box2D aborts on shapes of a billion units).
constexpr float kMaxShapeReach = 1e6f;
// Whether every part is finite and within kMaxShapeReach of the origin of the frame it is in.
bool PiecesWithinReach(const ShapePiece* pieces, int count);

class Shape : public Component {
public:
    static constexpr int kMaxPieces = 3;
    ~Shape() override;

    // Authored.
    Vec2 offset{};  // centre relative to the node, in the node's own (scaled) space
    bool sensor = false;
    float friction = 0;

    virtual ShapeKind Kind() const = 0;
    // The nearest Body at or above this node; null for a static shape.
    Body* AttachedBody() const;
    // The world box around the shape as its node stands now.
    Bounds GetBounds() const;
    // The shape's parts in world units, as its node stands now; returns how many.
    int WorldPieces(ShapePiece out[kMaxPieces]) const;
    // The parts under a given transform of the node's space.
    int BuildPieces(const Affine2& m, ShapePiece out[kMaxPieces]) const {
        Vec2 reach[kMaxPieces];
        return BuildParts(m, out, reach);
    }
    // The overlap geometry (metres) as the node stands now. Kept between calls: while the node's
    // rotation and scale and the shape's own sizes stay as they were, only the centres are redone.
    const overlap::Parts& OverlapParts() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // BuildPieces; reach[i] (i > 0) is what is added to part 0's centre to give part i's.
    virtual int BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2 reach[kMaxPieces]) const = 0;
    // The sizes the parts are made from besides the offset, two numbers per kind.
    virtual void Sizes(float out[2]) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    // The solid parts as Box2D knows them, and what they were made from.
    b2Fixture* fixtures_[kMaxPieces] = {};
    int fixtureCount_ = 0;
    bool reachReported_ = false;   // its parts reached too far for the world: said once
    Body* fixtureBody_ = nullptr;  // null: on the world's static body
    ShapePiece fixturePieces_[kMaxPieces];
    float fixtureKey_[10] = {};  // the body-frame matrix, offset and sizes the pieces were made from
    int fixtureLayer_ = 0;
    float fixtureFriction_ = 0;
    int trackIndex_ = -1;    // place in the world's overlap pass, -1 when not taking part
    Body* owner_ = nullptr;  // found when added, again when bodies or parents change
    uint64_t ownerId_ = 0;   // with the owner: its id (0: none) and its node when not ours
    Node* ownerNode_ = nullptr;
    int indexedLayer_ = -1;               // the world's layer list holding it
    mutable uint64_t matrixVersion_ = 0;  // the node's world matrix, kept while the node stays put
    mutable Affine2 matrix_;
    struct DropParts {
        void operator()(overlap::PartsCache* p) const;
    };
    mutable std::unique_ptr<overlap::PartsCache, DropParts> parts_;
};

class BoxShape : public Shape {
public:
    Vec2 size{1, 1};
    ShapeKind Kind() const override { return ShapeKind::Box; }

protected:
    int BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2 reach[kMaxPieces]) const override;
    void Sizes(float out[2]) const override;
};

// The sphere of the 3D original: a circle whose radius follows the larger of the two scales.
class CircleShape : public Shape {
public:
    float radius = 0.5f;
    ShapeKind Kind() const override { return ShapeKind::Circle; }

protected:
    int BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2 reach[kMaxPieces]) const override;
    void Sizes(float out[2]) const override;
};

// Upright: `height` is the whole length along the node's y axis, caps included; the radius follows
// the x scale and the height the y scale.
class CapsuleShape : public Shape {
public:
    float radius = 0.5f;
    float height = 2;
    ShapeKind Kind() const override { return ShapeKind::Capsule; }

protected:
    int BuildParts(const Affine2& m, ShapePiece out[kMaxPieces], Vec2 reach[kMaxPieces]) const override;
    void Sizes(float out[2]) const override;
};

}  // namespace engine
