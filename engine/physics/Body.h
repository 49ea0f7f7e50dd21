#pragma once
// A rigid body on a node: dynamic (pushed by gravity, forces and contacts) or kinematic (moves only by
// its velocity). Shapes on the node and on its children belong to it. Rotation is fixed: fighters stay
// upright. Everything reads and writes game units (world units, seconds); z is ignored.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous, divided by mass, spent over the next step
    Acceleration,    // continuous, independent of mass
    Impulse,         // at once: velocity += impulse / mass
    VelocityChange,  // at once: velocity += change
};

class Body : public Component {
public:
    ~Body() override;

    // Authored; read again at every step, so they may change at any time.
    float mass = 1;
    float drag = 0;  // linear drag per second: without other forces speed falls as exp(-drag t)
    bool useGravity = true;
    bool kinematic = false;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // The mass in use: `mass`, or a small positive one when `mass` is not a positive number.
    float EffectiveMass() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    Vec2 velocity_{};             // while there is no Box2D body
    Vec2 pendingAccel_{};         // continuous forces gathered for the next step, as acceleration
    uint64_t syncedVersion_ = 0;  // node transform version the Box2D body last matched
    float appliedMass_ = -1;
    float appliedDrag_ = -1;
    float appliedStep_ = 0;
    bool appliedKinematic_ = false;
    bool appliedGravity_ = true;
};

}  // namespace engine
