#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/OverlapGeometry.h"
#include "engine/physics/Physics.h"

namespace engine {

using overlap::Parts;
using overlap::ToMeters;

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr int kCircleOutlinePoints = 24;

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
// Equal, or both not a number: so a bad authored value is applied (and reported) once.
bool Same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Box2D damps as v *= 1 / (1 + h d'); this d' makes one step exp(-drag h), so speed decays the same at any
// step length.
float DampingFor(float drag, float h) {
    if (!std::isfinite(drag) || drag <= 0) return 0;
    if (h <= 0) return drag;
    return static_cast<float>(std::expm1(static_cast<double>(drag) * h) / h);
}

Shape* ShapeOf(b2Fixture* f) {
    return reinterpret_cast<Shape*>(f->GetUserData().pointer);
}

// The nearest Body at or above the node, also one already marked for destruction (its shapes stay
// with it, inert, rather than turning into static ground for the rest of the frame).
Body* OwnerOf(const Shape& s) {
    for (const Node* n = s.NodePtr(); n; n = n->Parent())
        for (auto& c : n->Components())
            if (auto* b = dynamic_cast<Body*>(c.get())) return b;
    return nullptr;
}

bool SamePieces(const ShapePiece* a, const ShapePiece* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i].kind != b[i].kind || !(a[i].center == b[i].center) || a[i].radius != b[i].radius ||
            !(a[i].half == b[i].half) || a[i].angle != b[i].angle)
            return false;
    return true;
}

void AppendArc(std::vector<Vec2>& out, Vec2 c, float r, float from, float span, int points) {
    for (int k = 0; k <= points; ++k) {
        float a = from + span * static_cast<float>(k) / static_cast<float>(points);
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    class Filter : public b2ContactFilter {
    public:
        explicit Filter(PhysicsWorld& w) : world(w) {}
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
            return world.LayersCollide(ShapeOf(a)->fixtureLayer_, ShapeOf(b)->fixtureLayer_);
        }
        PhysicsWorld& world;
    };

    // What the sweep reads of each shape, kept small and apart from the rest so the scan stays in cache.
    struct Box {
        float lox, hix, loy, hiy;
        uint64_t bodyId;    // 0: static
        uint32_t collides;  // bit b: collides with layer b
        int layer;
        bool sensor;
    };
    struct Tracked {
        Shape* shape;
        uint64_t id;
        Node* bodyNode;  // the body's node when it is not the shape's own
    };

    struct Notice {
        Ref<Shape> a, b;
        Ref<Node> aBody, bBody;
        bool begin;
    };

    explicit Impl(PhysicsWorld& w) : world(b2Vec2(0, 0)), filter(w) {
        world.SetAllowSleeping(false);  // the game sets velocities every step; sleeping only hides that
        world.SetContactFilter(&filter);
        b2BodyDef def;
        def.type = b2_staticBody;
        ground = world.CreateBody(&def);
    }

    b2World world;
    Filter filter;
    b2Body* ground = nullptr;
    // The shapes taking part in the overlap pass, in creation order (so a tracked index is also a
    // rank), reused from step to step; only the first `live` entries are current.
    std::vector<Tracked> tracked;
    std::vector<Box> boxes;
    std::vector<const Parts*> parts;  // each shape's own, good until the shapes change
    size_t live = 0;
    std::vector<uint32_t> order;  // tracked indices by left edge at the last step
    std::vector<char> placed;
    std::vector<uint32_t> activeSensors, activeSolids;  // the sweep's open shapes, by tracked index
    // The sweep's pairs as tracked indices, the lower (the one made first) leading, put in creation
    // order by counting.
    std::vector<std::pair<uint32_t, uint32_t>> near, met, metSorted;
    std::vector<uint32_t> segment;
    std::vector<Pair> found;
    std::vector<Notice> notices, begins, spare;
    ShapePiece scratch[Shape::kMaxPieces];  // made once: its initialisers are not free
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
    SetGravity(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
    OnShutdown();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    return engine.RequireSystem<PhysicsWorld>("PhysicsWorld");
}

void PhysicsWorld::OnShutdown() {
    // Whatever is still registered lets go of Box2D objects that go with the world.
    for (Shape* s : shapes_) {
        s->world_ = nullptr;
        s->fixtureCount_ = 0;
        s->fixtureBody_ = nullptr;
    }
    for (Body* b : bodies_) {
        if (b->body_) b->velocity_ = b->Velocity().xy();
        b->world_ = nullptr;
        b->body_ = nullptr;
    }
    shapes_.clear();
    sweep_.clear();
    byId_.clear();
    for (auto& l : layerShapes_) l.clear();
    bodies_.clear();
    pairs_.clear();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!Finite(gravity.xy())) {
        Log::Warning("Physics.SetGravity: ({}, {}) is not a number; ignored", gravity.x, gravity.y);
        return;
    }
    gravity_ = {gravity.x, gravity.y, 0};
    impl_->world.SetGravity(ToMeters(gravity.xy()));
}

// ---- layer matrix ----

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics.IgnoreLayerCollision: layers {} and {} must be within 0..31", a, b);
        return;
    }
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
    // Existing contacts are checked again at the next step; new ones are looked for.
    for (Shape* s : shapes_)
        for (int i = 0; i < s->fixtureCount_; ++i) s->fixtures_[i]->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignore_[a] >> b) & 1u;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return !GetIgnoreLayerCollision(a, b);
}

void Physics::IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore) {
    int la = Layers::NameToLayer(a), lb = Layers::NameToLayer(b);
    if (la < 0 || lb < 0) {
        Log::Warning("Physics.IgnoreLayerCollision: there is no layer named '{}'", la < 0 ? a : b);
        return;
    }
    World().IgnoreLayerCollision(la, lb, ignore);
}

// ---- bodies ----

void PhysicsWorld::AddBody(Body* body) {
    if (body->world_ == this) return;
    if (body->world_) body->world_->RemoveBody(body);
    body->world_ = this;
    bodies_.push_back(body);
    ++bodiesVersion_;

    Node& n = body->GetNode();
    Vec3 p = n.WorldPosition();
    float h = Engine::Get().time.fixedDeltaTime;
    b2BodyDef def;
    def.type = body->kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = Finite(p.xy()) ? ToMeters(p.xy()) : b2Vec2(0, 0);
    def.linearVelocity = ToMeters(body->velocity_);
    def.fixedRotation = true;
    def.allowSleep = false;
    def.linearDamping = DampingFor(body->drag, h);
    def.gravityScale = body->useGravity ? 1.0f : 0.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(body);
    body->body_ = impl_->world.CreateBody(&def);
    body->syncedVersion_ = n.TransformVersion();
    body->appliedKinematic_ = body->kinematic;
    body->appliedDrag_ = body->drag;
    body->appliedStep_ = h;
    body->appliedGravity_ = body->useGravity;
    ApplyMass(*body);
}

void PhysicsWorld::RemoveBody(Body* body) {
    if (body->world_ != this) return;
    // Box2D frees the body's fixtures with it.
    for (Shape* s : shapes_)
        if (s->fixtureBody_ == body) {
            s->fixtureCount_ = 0;
            s->fixtureBody_ = nullptr;
        }
    if (body->body_) {
        body->velocity_ = body->Velocity().xy();
        impl_->world.DestroyBody(body->body_);
        body->body_ = nullptr;
    }
    body->world_ = nullptr;
    body->pendingAccel_ = {};
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), body));
    ++bodiesVersion_;
}

void PhysicsWorld::ApplyMass(Body& body) {
    if (!body.body_) return;
    if (!(body.mass >= body.EffectiveMass()) && !Same(body.appliedMass_, body.mass))
        Log::Warning("Body '{}': mass {} must be positive; using {}", body.Name(), body.mass,
                     body.EffectiveMass());
    b2MassData md;
    md.mass = body.EffectiveMass();
    md.center.SetZero();
    md.I = 0;
    body.body_->SetMassData(&md);
    body.appliedMass_ = body.mass;
}

void PhysicsWorld::SyncBody(Body& body, float dt) {
    b2Body* b = body.body_;
    Node& n = body.GetNode();
    uint64_t version = n.TransformVersion();
    if (version != body.syncedVersion_) {  // moved by the game: teleport
        Vec3 p = n.WorldPosition();
        if (Finite(p.xy())) {
            b->SetTransform(ToMeters(p.xy()), 0);
        } else {
            Log::Warning("Body '{}': position ({}, {}) is not a number; left where it was", body.Name(), p.x,
                         p.y);
        }
        body.syncedVersion_ = version;
    }
    if (body.kinematic != body.appliedKinematic_) {
        b->SetType(body.kinematic ? b2_kinematicBody : b2_dynamicBody);
        body.appliedKinematic_ = body.kinematic;
        body.appliedMass_ = -1;
    }
    if (!Same(body.mass, body.appliedMass_)) ApplyMass(body);
    if (!Same(body.drag, body.appliedDrag_) || dt != body.appliedStep_) {
        b->SetLinearDamping(DampingFor(body.drag, dt));
        body.appliedDrag_ = body.drag;
        body.appliedStep_ = dt;
    }
    if (body.useGravity != body.appliedGravity_) {
        b->SetGravityScale(body.useGravity ? 1.0f : 0.0f);
        body.appliedGravity_ = body.useGravity;
    }
    if (!body.kinematic && (body.pendingAccel_.x != 0 || body.pendingAccel_.y != 0))
        b->SetLinearVelocity(b->GetLinearVelocity() + ToMeters(body.pendingAccel_ * dt));
    body.pendingAccel_ = {};
}

// ---- shapes ----

void PhysicsWorld::AddShape(Shape* shape) {
    if (shape->world_ == this) return;
    if (shape->world_) shape->world_->RemoveShape(shape);
    shape->world_ = this;
    shape->trackIndex_ = -1;
    SetOwner(*shape);
    shapes_.push_back(shape);  // its fixtures are made at the next step
    sweep_.push_back(shape);
    byId_.insert(
        std::lower_bound(byId_.begin(), byId_.end(), shape,
                         [](const Shape* x, const Shape* y) { return x->InstanceId() < y->InstanceId(); }),
        shape);
    int layer = shape->GetNode().Layer();
    shape->indexedLayer_ = layer;
    layerShapes_[layer].push_back(shape);
}

void PhysicsWorld::Unindex(Shape& shape) {
    auto drop = [&shape](std::vector<Shape*>& v) {
        auto it = std::find(v.begin(), v.end(), &shape);
        if (it != v.end()) v.erase(it);
    };
    drop(shapes_);
    drop(sweep_);
    drop(byId_);
    if (shape.indexedLayer_ >= 0) drop(layerShapes_[shape.indexedLayer_]);
    shape.indexedLayer_ = -1;
}

void PhysicsWorld::SetOwner(Shape& shape) {
    Body* owner = OwnerOf(shape);
    shape.owner_ = owner;
    shape.ownerId_ = owner ? owner->InstanceId() : 0;
    shape.ownerNode_ = owner && owner->NodePtr() != shape.NodePtr() ? owner->NodePtr() : nullptr;
}

void PhysicsWorld::RefreshIndex() {
    Engine* e = Engine::Current();
    uint64_t hierarchy = e ? e->HierarchyVersion() : 0;
    if (hierarchy == indexedHierarchy_ && bodiesVersion_ == indexedBodies_) return;
    indexedHierarchy_ = hierarchy;
    indexedBodies_ = bodiesVersion_;
    for (auto& l : layerShapes_) l.clear();
    for (Shape* s : shapes_) {
        SetOwner(*s);
        s->indexedLayer_ = s->GetNode().Layer();
        layerShapes_[s->indexedLayer_].push_back(s);
    }
}

void PhysicsWorld::RemoveShape(Shape* shape) {
    if (shape->world_ != this) return;
    DestroyFixtures(*shape);
    Unindex(*shape);
    // Its overlaps end without a notice.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [shape](const Pair& p) { return p.sa == shape || p.sb == shape; }),
                 pairs_.end());
    shape->world_ = nullptr;
    shape->trackIndex_ = -1;
}

void PhysicsWorld::DestroyFixtures(Shape& shape) {
    if (shape.fixtureCount_ == 0) return;
    for (int i = 0; i < shape.fixtureCount_; ++i) {
        b2Fixture* f = shape.fixtures_[i];
        f->GetBody()->DestroyFixture(f);
        shape.fixtures_[i] = nullptr;
    }
    shape.fixtureCount_ = 0;
    Body* owner = shape.fixtureBody_;
    shape.fixtureBody_ = nullptr;
    if (owner) ApplyMass(*owner);  // Box2D recomputes the mass from the remaining fixtures
}

bool PhysicsWorld::Live(const Shape& shape, const Body* owner) {
    return shape.IsActiveAndEnabled() && (!owner || (owner->body_ && owner->IsActiveAndEnabled()));
}

void PhysicsWorld::SyncShape(Shape& shape) {
    Body* owner = shape.owner_;
    if (shape.sensor || !Live(shape, owner)) {
        DestroyFixtures(shape);
        return;
    }
    // Fixtures sit in the body's frame: the body's own scale and rotation, not its position, so that
    // the body moving does not make them again.
    Affine2 m;
    if (owner) {
        const Node* ownerNode = owner->NodePtr();
        Affine2 chain;
        for (const Node* n = shape.NodePtr(); n && n != ownerNode; n = n->Parent())
            chain = n->LocalMatrix() * chain;
        Affine2 linear = ownerNode->WorldMatrix();
        linear.tx = linear.ty = 0;
        m = linear * chain;
    } else {
        m = shape.GetNode().WorldMatrix();
    }
    int layer = shape.GetNode().Layer();
    // What the pieces are made from, bit for bit: while it stays, so do they. Numbers that are not
    // finite never match, as pieces made from them never did.
    float key[10] = {m.a, m.b, m.c, m.d, m.tx, m.ty, shape.offset.x, shape.offset.y, 0, 0};
    shape.Sizes(key + 8);
    bool sameKey = true;
    for (int i = 0; i < 10; ++i)
        sameKey = sameKey && overlap::SameBits(key[i], shape.fixtureKey_[i]) && std::isfinite(key[i]);
    std::copy(key, key + 10, shape.fixtureKey_);
    ShapePiece* pieces = shape.fixturePieces_;
    int n = shape.fixtureCount_;
    if (!sameKey || n == 0) {
        pieces = impl_->scratch;
        n = shape.BuildPieces(m, pieces);
        // Box2D asserts on what reaches this far (and on the numbers it makes from it): such a
        // shape collides with nothing until it is back within reach.
        if (!PiecesWithinReach(pieces, n)) {
            DestroyFixtures(shape);
            if (!shape.reachReported_)
                Log::Error("{} on '{}': it reaches past {} units from its body, so it collides with nothing",
                           ShapeTypeName(shape.Kind()), shape.GetNode().Name(), kMaxShapeReach);
            shape.reachReported_ = true;
            return;
        }
    }
    if (shape.fixtureCount_ == n && shape.fixtureBody_ == owner && shape.fixtureFriction_ == shape.friction &&
        (pieces == shape.fixturePieces_ || SamePieces(shape.fixturePieces_, pieces, n))) {
        if (layer != shape.fixtureLayer_) {
            shape.fixtureLayer_ = layer;
            for (int i = 0; i < n; ++i) shape.fixtures_[i]->Refilter();
        }
        return;
    }
    DestroyFixtures(shape);
    b2Body* target = owner ? owner->body_ : impl_->ground;
    shape.fixtureLayer_ = layer;
    shape.fixtureFriction_ = shape.friction;
    for (int i = 0; i < n; ++i) {
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef def;
        if (pieces[i].kind == ShapePiece::Circle) {
            circle.m_p = ToMeters(pieces[i].center);
            circle.m_radius = pieces[i].radius / kUnitsPerMeter;
            def.shape = &circle;
        } else {
            poly.SetAsBox(pieces[i].half.x / kUnitsPerMeter, pieces[i].half.y / kUnitsPerMeter,
                          ToMeters(pieces[i].center), pieces[i].angle);
            def.shape = &poly;
        }
        def.density = 0;  // the body's mass is set, not derived
        def.friction = std::max(0.0f, shape.friction);
        def.restitution = 0;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&shape);
        shape.fixtures_[i] = target->CreateFixture(&def);
        shape.fixturePieces_[i] = pieces[i];
    }
    shape.fixtureCount_ = n;
    shape.fixtureBody_ = owner;
}

// ---- the step ----

void PhysicsWorld::OnPhysicsWorldStep(float dt) {
    if (dt <= 0) return;
    RefreshIndex();
    // Index loops: syncing never adds or removes, but keep to one style with the delivery below.
    for (size_t i = 0; i < shapes_.size(); ++i) SyncShape(*shapes_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i], dt);

    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);

    for (Body* body : bodies_) {
        Node& n = body->GetNode();
        b2Vec2 p = body->body_->GetPosition();
        n.SetWorldPosition({p.x * kUnitsPerMeter, p.y * kUnitsPerMeter, n.WorldPosition().z});
        body->syncedVersion_ = n.TransformVersion();
    }
    TrackOverlaps();
    Deliver();
}

void PhysicsWorld::SortMet() {
    auto& tracked = impl_->tracked;
    auto& met = impl_->met;
    auto& segment = impl_->segment;
    auto& sorted = impl_->metSorted;
    uint32_t live = static_cast<uint32_t>(impl_->live);
    // Counting sort on the leading shape, then each (short) run by the other shape.
    segment.assign(live + 1, 0);
    for (auto& m : met) ++segment[m.first + 1];
    for (uint32_t r = 0; r < live; ++r) segment[r + 1] += segment[r];
    sorted.resize(met.size());
    for (auto& m : met) sorted[segment[m.first]++] = m;
    auto& found = impl_->found;
    for (size_t begin = 0; begin < sorted.size();) {
        size_t end = begin + 1;
        while (end < sorted.size() && sorted[end].first == sorted[begin].first) ++end;
        for (size_t x = begin + 1; x < end; ++x)
            for (size_t y = x; y > begin && sorted[y].second < sorted[y - 1].second; --y)
                std::swap(sorted[y], sorted[y - 1]);
        begin = end;
    }
    found.reserve(sorted.size());
    for (auto& m : sorted) {
        const auto& a = tracked[m.first];
        const auto& b = tracked[m.second];
        found.push_back({a.id, b.id, a.shape, b.shape});
    }
}

void PhysicsWorld::TrackOverlaps() {
    RefreshIndex();  // layers and owners are read from the index below
    auto& tracked = impl_->tracked;
    auto& boxes = impl_->boxes;
    size_t before = impl_->live;
    bool changed = false;  // which shapes take part, not where they stand
    bool anySensor = false;
    size_t live = 0;
    for (Shape* s : byId_) {
        s->trackIndex_ = -1;
        Body* owner = s->owner_;
        if (!Live(*s, owner)) continue;
        size_t index = live++;
        if (index == tracked.size()) {
            tracked.emplace_back();
            boxes.emplace_back();
            impl_->parts.emplace_back(nullptr);
            changed = true;
        } else if (tracked[index].shape != s) {
            changed = true;
        }
        s->trackIndex_ = static_cast<int>(index);
        Impl::Tracked& t = tracked[index];
        t.shape = s;
        t.id = s->InstanceId();
        t.bodyNode = s->ownerNode_;
        const Parts& parts = s->OverlapParts();
        impl_->parts[index] = &parts;
        Impl::Box& b = boxes[index];
        b.lox = parts.lo.x;
        b.hix = parts.hi.x;
        b.loy = parts.lo.y;
        b.hiy = parts.hi.y;
        b.bodyId = s->ownerId_;
        b.layer = s->indexedLayer_;
        b.collides = ~ignore_[b.layer];
        b.sensor = s->sensor;
        anySensor = anySensor || s->sensor;
    }
    impl_->live = live;
    changed = changed || live != before;

    auto qualifies = [](const Impl::Box& a, const Impl::Box& b) {
        return a.bodyId != b.bodyId && (a.sensor || b.sensor) && (a.bodyId || b.bodyId) &&
               ((a.collides >> b.layer) & 1u);
    };

    // Sweep along x: a shape is compared only with the open shapes whose x ranges reach it, and
    // only where one of the two is a sensor.
    auto& found = impl_->found;
    found.clear();
    auto& order = impl_->order;
    if (changed) {
        // Start from the last order of the shapes still taking part; newcomers go last and the sort
        // below moves them to their places.
        auto& placed = impl_->placed;
        placed.assign(live, 0);
        order.clear();
        for (Shape* s : sweep_)
            if (s->trackIndex_ >= 0 && !placed[s->trackIndex_]) {
                placed[s->trackIndex_] = 1;
                order.push_back(static_cast<uint32_t>(s->trackIndex_));
            }
        for (uint32_t i = 0; i < live; ++i)
            if (!placed[i]) order.push_back(i);
    }
    if (anySensor || changed) {
        // Shapes move little in a step, so the last step's order is nearly right: sort it in place.
        auto ahead = [&boxes](uint32_t x, uint32_t y) {
            return boxes[x].lox != boxes[y].lox ? boxes[x].lox < boxes[y].lox : x < y;
        };
        for (size_t i = 1; i < order.size(); ++i) {
            uint32_t s = order[i];
            size_t j = i;
            for (; j > 0 && ahead(s, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = s;
        }
        // Kept in step, as the starting order when shapes join or leave.
        sweep_.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) sweep_[i] = tracked[order[i]].shape;
        // The shapes not taking part keep a place after those that do.
        if (sweep_.size() < shapes_.size())
            for (Shape* s : shapes_)
                if (s->trackIndex_ < 0) sweep_.push_back(s);
    }
    if (anySensor) {
        auto& met = impl_->met;
        met.clear();
        auto& sensors = impl_->activeSensors;
        auto& solids = impl_->activeSolids;
        sensors.clear();
        solids.clear();
        // First the pairs whose boxes meet, gathered without branching on each test (which way they
        // go is not predictable); then the exact test on those.
        auto& near = impl_->near;
        size_t count = 0;
        for (uint32_t ia : order) {
            const Impl::Box& a = boxes[ia];
            auto meet = [&](std::vector<uint32_t>& open) {
                if (near.size() < count + open.size()) near.resize(2 * (count + open.size()));
                for (size_t k = 0; k < open.size();) {
                    uint32_t ib = open[k];
                    const Impl::Box& b = boxes[ib];
                    if (b.hix < a.lox) {  // closed for every shape further right
                        open[k] = open.back();
                        open.pop_back();
                        continue;
                    }
                    ++k;
                    // One of the two is a sensor here, and two static shapes share body id 0.
                    bool apart = (a.lox >= b.hix) | (b.lox >= a.hix) | (a.loy >= b.hiy) | (b.loy >= a.hiy);
                    bool candidate = !apart & (a.bodyId != b.bodyId) & (((a.collides >> b.layer) & 1u) != 0);
                    near[count] = ia < ib ? std::pair(ia, ib) : std::pair(ib, ia);
                    count += candidate;
                }
            };
            meet(sensors);
            if (a.sensor) meet(solids);
            (a.sensor ? sensors : solids).push_back(ia);
        }
        const auto& parts = impl_->parts;
        for (size_t k = 0; k < count; ++k)
            if (parts[near[k].first]->OverlapsWithin(*parts[near[k].second])) met.push_back(near[k]);
        SortMet();
    }

    // Compare with the last step: new pairs begin; pairs gone by motion end; the rest leave quietly.
    auto& notices = impl_->notices;
    notices.clear();
    auto& begins = impl_->begins;
    begins.clear();
    auto notice = [&](const Pair& p, bool begin) {
        const auto& ta = tracked[p.sa->trackIndex_];
        const auto& tb = tracked[p.sb->trackIndex_];
        return Impl::Notice{p.sa, p.sb, ta.bodyNode, tb.bodyNode, begin};
    };
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found.size()) {
        if (j == found.size() || (i < pairs_.size() && pairs_[i] < found[j])) {
            const Pair& gone = pairs_[i++];
            int ia = gone.sa->trackIndex_, ib = gone.sb->trackIndex_;
            if (ia >= 0 && ib >= 0 && qualifies(boxes[ia], boxes[ib])) notices.push_back(notice(gone, false));
        } else if (i == pairs_.size() || found[j] < pairs_[i]) {
            begins.push_back(notice(found[j++], true));
        } else {
            ++i;
            ++j;
        }
    }
    notices.insert(notices.end(), begins.begin(), begins.end());
    begins.clear();
    pairs_.swap(found);
}

void PhysicsWorld::Deliver() {
    // Handlers may step the world again, so deliver from a list of our own; its buffer is kept.
    std::vector<Impl::Notice> notices = std::move(impl_->spare);
    impl_->spare.clear();
    notices.clear();
    notices.swap(impl_->notices);
    for (auto& ev : notices) {
        auto bothOn = [&ev] {
            Shape* a = ev.a.Get();
            Shape* b = ev.b.Get();
            return a && b && a->IsActiveAndEnabled() && b->IsActiveAndEnabled();
        };
        auto tell = [&](const Ref<Node>& node, const Ref<Shape>& other) {
            for (size_t k = 0;; ++k) {
                Node* n = node.Get();
                if (!n || !bothOn() || k >= n->Components().size()) return;
                Component* c = n->Components()[k].get();
                if (!c->IsActiveAndEnabled()) continue;
                if (ev.begin)
                    c->OnOverlapBegin(*other.Get());
                else
                    c->OnOverlapEnd(*other.Get());
            }
        };
        if (!bothOn()) continue;
        tell(Ref<Node>(ev.a->NodePtr()), ev.b);
        if (ev.aBody) tell(ev.aBody, ev.b);
        if (!bothOn()) continue;
        tell(Ref<Node>(ev.b->NodePtr()), ev.a);
        if (ev.bBody) tell(ev.bBody, ev.a);
    }
    notices.clear();
    impl_->spare = std::move(notices);
}

// ---- queries ----

namespace {
bool QueryValid(const char* what, Vec2 center, float radius) {
    if (Finite(center) && radius >= 0 && std::isfinite(radius)) return true;
    Log::Warning("Physics.{}: centre ({}, {}) and radius {} must be numbers, the radius not negative", what,
                 center.x, center.y, radius);
    return false;
}
}  // namespace

// Only the shapes of the asked layers are looked at, each through its box first.
template <class Visit>
void PhysicsWorld::ForEachCandidate(Vec2 center, float radius, uint32_t layerMask, bool includeSensors,
                                    Visit&& visit) {
    RefreshIndex();
    Parts query;
    ShapePiece circle;
    circle.kind = ShapePiece::Circle;
    circle.center = center;
    circle.radius = radius;
    query.Build(&circle, 1);
    for (int layer = 0; layer < 32; ++layer) {
        if (!((layerMask >> layer) & 1u)) continue;
        for (Shape* s : layerShapes_[layer]) {
            if (s->sensor && !includeSensors) continue;
            if (!Live(*s, s->owner_)) continue;
            if (s->OverlapParts().Overlaps(query) && visit(s)) return;
        }
    }
}

std::vector<Shape*> PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint32_t layerMask,
                                                bool includeSensors) {
    std::vector<Shape*> out;
    if (!QueryValid("OverlapCircle", center, radius)) return out;
    ForEachCandidate(center, radius, layerMask, includeSensors, [&out](Shape* s) {
        out.push_back(s);
        return false;
    });
    std::sort(out.begin(), out.end(), [](Shape* a, Shape* b) { return a->InstanceId() < b->InstanceId(); });
    return out;
}

bool PhysicsWorld::CheckCircle(Vec2 center, float radius, uint32_t layerMask, bool includeSensors) {
    if (!QueryValid("OverlapCircle", center, radius)) return false;
    bool any = false;
    ForEachCandidate(center, radius, layerMask, includeSensors, [&any](Shape*) { return any = true; });
    return any;
}

// ---- debug drawing ----

void PhysicsWorld::ForEachDebugShape(const std::function<void(const DebugShape&)>& fn) const {
    DebugShape d;
    for (Shape* s : shapes_) {
        if (!Live(*s, OwnerOf(*s))) continue;
        ShapePiece p[Shape::kMaxPieces];
        int n = s->WorldPieces(p);
        d.shape = s;
        d.kind = s->Kind();
        d.sensor = s->sensor;
        d.onBody = OwnerOf(*s) != nullptr;
        d.outline.clear();
        if (n == 1 && p[0].kind == ShapePiece::Circle) {
            AppendArc(d.outline, p[0].center, p[0].radius, 0, 2 * kPi * (1 - 1.0f / kCircleOutlinePoints),
                      kCircleOutlinePoints - 1);
        } else if (n == 1) {
            float c = std::cos(p[0].angle), sn = std::sin(p[0].angle);
            Vec2 ax{c * p[0].half.x, sn * p[0].half.x}, ay{-sn * p[0].half.y, c * p[0].half.y};
            d.outline = {p[0].center - ax - ay, p[0].center + ax - ay, p[0].center + ax + ay,
                         p[0].center - ax + ay};
        } else {  // capsule: half a turn round each cap, the far one first
            Vec2 u = (p[1].center - p[2].center).Normalized();
            float a = std::atan2(u.y, u.x) - kPi / 2;
            AppendArc(d.outline, p[1].center, p[1].radius, a, kPi, kCircleOutlinePoints / 2);
            AppendArc(d.outline, p[2].center, p[2].radius, a + kPi, kPi, kCircleOutlinePoints / 2);
        }
        fn(d);
    }
}

}  // namespace engine
