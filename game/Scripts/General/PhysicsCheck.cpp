/*
 * Tests a circle at the node's world position plus offset against targetLayers. The result
 * overwrites the caller's flag on each call, so it turns false as soon as the circle finds
 * nothing.
 */
#include "game/Scripts/General/PhysicsCheck.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Physics.h"

namespace game {

void RegisterPhysicsCheck(engine::TypeRegistry& types) {
    engine::RegisterComponent<PhysicsCheck>(types, "PhysicsCheck", [](auto& r) {
        r.Field("offset", &PhysicsCheck::offset);
        r.Field("radius", &PhysicsCheck::radius);
        r.Field("targetLayers", &PhysicsCheck::targetLayers);
    });
}

void PhysicsCheck::CheckGround(bool& isGrounded) const {
    isGrounded = engine::Physics::CheckCircle(GetNode().WorldPosition() + offset, radius, targetLayers);
}

}  // namespace game
