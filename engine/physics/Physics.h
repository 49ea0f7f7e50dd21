#pragma once
// The physics area: bodies, shapes, layers, queries and the world, reached through static helpers
// that work on the current engine's world (made on first use, so nothing needs setting up).
//
//   auto* body = node->AddComponent<engine::Body>();
//   node->AddComponent<engine::BoxShape>()->size = {20, 40};
//   body->AddForce({0, 60, 0}, engine::ForceMode::Impulse);
//   bool grounded = engine::Physics::CheckCircle(pos, 2, engine::Layers::Mask({"Ground"}));
//
// Overlap notices: after every physics step each enabled sensor is compared with the enabled shapes
// of other bodies (at least one of the two has a body, they are not on the same body, and the layer
// matrix lets their layers meet). OnOverlapBegin/OnOverlapEnd(other) go to the enabled components
// of the shape's node and, when the shape sits below its body's node, of the body's node too. An
// overlap begins when it is first found (also when a shape is enabled inside another) and ends when
// motion separates the two; a shape that is disabled or destroyed, or a pair that the layer matrix
// or a layer change rules out, leaves silently. Notices of one step go out after the step, ends
// before begins, each group ordered by the creation order of the two shapes; every notice checks
// again that both shapes are still enabled, so handlers may destroy or disable anything.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/Body.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Shape.h"

namespace engine {

class Physics {
public:
    static PhysicsWorld& World() { return PhysicsWorld::Current(); }

    static Vec3 Gravity() { return World().Gravity(); }
    static void SetGravity(Vec3 gravity) { World().SetGravity(gravity); }

    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        World().IgnoreLayerCollision(a, b, ignore);
    }
    // By layer names; an unknown name is a warning and changes nothing.
    static void IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b) { return World().GetIgnoreLayerCollision(a, b); }

    static bool CheckCircle(Vec3 center, float radius, uint32_t layerMask, bool includeSensors = true) {
        return World().CheckCircle(center.xy(), radius, layerMask, includeSensors);
    }
    static std::vector<Shape*> OverlapCircle(Vec3 center, float radius, uint32_t layerMask,
                                             bool includeSensors = true) {
        return World().OverlapCircle(center.xy(), radius, layerMask, includeSensors);
    }

    static void ForEachDebugShape(const std::function<void(const DebugShape&)>& fn) {
        World().ForEachDebugShape(fn);
    }
};

}  // namespace engine
