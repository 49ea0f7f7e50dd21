/*
 * Holds a body's settings and passes velocity and forces on to Box2D, converting between game
 * units and metres. Enabling registers it with the current PhysicsWorld, which makes the Box2D
 * body; disabling removes that again. Velocity lives in the Box2D body while there is one and in
 * velocity_ otherwise, and the world copies it across at each change, so it survives being
 * switched off.
 */
#include "engine/physics/Body.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

constexpr float kMinMass = 1e-4f;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// Zero, negative, infinite and NaN masses all give kMinMass, so the divisions in AddForce never
// divide by zero.
float Body::EffectiveMass() const {
    return std::isfinite(mass) && mass >= kMinMass ? mass : kMinMass;
}

// RemoveBody raises bodiesVersion_ itself; a body already out of the world must do it here, so
// that the next RefreshIndex looks up the shapes' owners again.
Body::~Body() {
    if (world_) {
        world_->RemoveBody(this);
    } else if (Engine* e = Engine::Current()) {
        // Shapes below may still name it as their body, though it was off.
        if (auto* w = e->GetSystem<PhysicsWorld>()) ++w->bodiesVersion_;
    }
}

void Body::OnEnable() {
    PhysicsWorld::Current().AddBody(this);
}

void Body::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

Vec3 Body::Velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x * kUnitsPerMeter, v.y * kUnitsPerMeter, 0};
}

void Body::SetVelocity(Vec3 velocity) {
    if (!Finite(velocity)) {
        Log::Warning("Body '{}': velocity ({}, {}) is not a number; ignored", Name(), velocity.x, velocity.y);
        return;
    }
    if (!body_) {
        velocity_ = velocity.xy();
        return;
    }
    body_->SetLinearVelocity({velocity.x / kUnitsPerMeter, velocity.y / kUnitsPerMeter});
}

void Body::AddForce(Vec3 force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Warning("Body '{}': force ({}, {}) is not a number; ignored", Name(), force.x, force.y);
        return;
    }
    if (kinematic) return;  // moved by its velocity alone
    Vec2 f = force.xy();
    switch (mode) {
        case ForceMode::Force:
            // Only gathered here; SyncBody multiplies the sum by the step length and clears it.
            // Force 10 on mass 2 adds 5, which over a 0.02 s step changes the velocity by 0.1.
            pendingAccel_ += f / EffectiveMass();
            break;
        case ForceMode::Acceleration:
            pendingAccel_ += f;
            break;
        case ForceMode::Impulse:
            SetVelocity(Velocity() + Vec3(f / EffectiveMass()));
            break;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + Vec3(f));
            break;
    }
}

void RegisterBody(TypeRegistry& types) {
    RegisterComponent<Body>(types, "Body", [](auto& r) {
        r.Field("mass", &Body::mass);
        r.Field("drag", &Body::drag);
        r.Field("useGravity", &Body::useGravity);
        r.Field("kinematic", &Body::kinematic);
        // Goes through SetEnabled instead of writing a member directly; a value that cannot be
        // read leaves the body unchanged.
        r.Custom("enabled", [](Body& b, const Json& j, LoadContext& ctx, std::string& err) {
            bool on = true;
            if (!FieldCodec<bool>::Read(j, on, ctx, err)) return false;
            b.SetEnabled(on);
            return true;
        });
    });
}

}  // namespace engine
