#pragma once
// The one physics world of an engine: Box2D for the solid shapes, and the engine's own overlap
// tracking for the sensors. It steps at step 3 of the frame, after the components' OnPhysicsStep:
// bodies and shapes take up what the game changed, Box2D steps, bodies write their positions back
// to their nodes, then sensor overlaps are compared with the previous step's and the begin/end
// notices are delivered. The world is added to the engine on first use (see Physics.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/Shape.h"

namespace engine {

class Body;

// Game units per Box2D metre. The game moves at up to a few hundred units per second; at 120 steps a
// second Box2D's limit of 2 m per step is 2400 units per second.
constexpr float kUnitsPerMeter = 10.0f;

// What the debug overlay draws for one shape: its outline in world units.
struct DebugShape {
    const Shape* shape = nullptr;
    ShapeKind kind = ShapeKind::Box;
    bool sensor = false;
    bool onBody = false;        // false: part of the static world
    std::vector<Vec2> outline;  // closed polygon, counter-clockwise
};

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the given engine (or the current one), added to it when it has none yet.
    static PhysicsWorld& Of(Engine& engine);
    static PhysicsWorld& Current() { return Of(Engine::Get()); }

    void OnPhysicsWorldStep(float dt) override;
    void OnShutdown() override;

    // World gravity in units/s²; default (0, -9.81).
    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);

    // The 32x32 layer matrix. A change applies to existing contacts at the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const;

    // Enabled shapes on layers of `layerMask` that overlap the circle, as the nodes stand now, in
    // creation order. Sensors count unless `includeSensors` is false.
    std::vector<Shape*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask,
                                      bool includeSensors = true);
    bool CheckCircle(Vec2 center, float radius, uint32_t layerMask, bool includeSensors = true);

    void ForEachDebugShape(const std::function<void(const DebugShape&)>& fn) const;

    size_t BodyCount() const { return bodies_.size(); }
    size_t ShapeCount() const { return shapes_.size(); }
    size_t OverlapCount() const { return pairs_.size(); }

private:
    // Bodies and shapes join and leave as they are enabled and disabled.
    friend class Body;
    friend class Shape;
    void AddBody(Body* body);
    void RemoveBody(Body* body);
    void AddShape(Shape* shape);
    void RemoveShape(Shape* shape);
    void ApplyMass(Body& body);

    struct Impl;
    struct Pair {
        uint64_t a, b;  // instance ids, a < b
        Shape* sa;
        Shape* sb;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    void SyncShape(Shape& shape);
    void DestroyFixtures(Shape& shape);
    void SyncBody(Body& body, float dt);
    void TrackOverlaps();
    void SortMet();
    void Deliver();
    // Owners and layer lists follow what changed since they were last found.
    void RefreshIndex();
    void SetOwner(Shape& shape);
    void Unindex(Shape& shape);
    template <class Visit>
    void ForEachCandidate(Vec2 center, float radius, uint32_t layerMask, bool includeSensors, Visit&& visit);
    static bool Live(const Shape& shape, const Body* owner);

    std::unique_ptr<Impl> impl_;
    std::vector<Body*> bodies_;   // in the order they were enabled
    std::vector<Shape*> shapes_;  // likewise
    std::vector<Shape*> byId_;    // likewise, in creation order
    std::vector<Shape*> sweep_;   // the same shapes by left edge at the last step, sorted anew in place
    std::vector<Shape*> layerShapes_[32];  // by layer, in the order enabled: what queries look at
    uint64_t bodiesVersion_ = 0;           // rises as bodies join and leave
    uint64_t indexedBodies_ = ~uint64_t{0};
    uint64_t indexedHierarchy_ = ~uint64_t{0};
    std::vector<Pair> pairs_;   // overlaps after the last step, sorted
    uint32_t ignore_[32] = {};  // bit b of ignore_[a]: layers a and b do not collide
    Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace engine
