/*
 * Builds small scenes of nodes, bodies and shapes, steps the engine frame by frame, and checks
 * motion, queries, overlap notices, layers and authored data. Recorder components write the
 * notices into the fixture's log, so a test can compare what was heard, by whom and in what order.
 * Several tests work out when shapes meet from speed times the frame length, so changing kDt, a
 * box size or a start position shifts those moments. Tests that need a clean world for each case
 * make an engine of their own. Two of the later tests compare the world's results with a plain
 * recomputation: one tests every pair of shapes, the other builds each shape's geometry afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/OverlapGeometry.h"
#include "engine/physics/Physics.h"
#include "support/TestEngine.h"

using engine::Body;
using engine::BoxShape;
using engine::CapsuleShape;
using engine::CircleShape;
using engine::Component;
using engine::Engine;
using engine::ForceMode;
using engine::Layers;
using engine::Node;
using engine::Object;
using engine::Ref;
using engine::Shape;
using engine::Vec2;
using engine::Vec3;

namespace {

// One frame of this length is one physics step here. The force test depends on that: an
// acceleration of 120 gives a speed of 120 / 120 = 1 after one frame.
constexpr float kDt = 1.0f / 120.0f;
// Indices into the 32 layers, not masks; a mask is built as 1u << index. SetUp() gives them the
// names that the tests use with Layers::Mask.
enum : int { kGround = 8, kPlayer = 9, kEnemy = 10, kPlayerHit = 11 };

// Writes every overlap notice it hears as "<node> begin|end <other shape's node>".
class Recorder : public Component {
public:
    // Borrows the list. It must live longer than the engine that owns the component.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    // Uses the name of the shape's own node, even when the notice reached this component through a
    // body further up the tree.
    void OnOverlapBegin(Shape& other) override { log_->push_back(Name() + " begin " + other.Name()); }
    void OnOverlapEnd(Shape& other) override { log_->push_back(Name() + " end " + other.Name()); }

private:
    std::vector<std::string>* log_;
};

}  // namespace

// Holds the engine and the shared notice log, with helpers whose defaults keep a scene still:
// bodies have no gravity unless a test asks for it.
class Physics : public testing::Test {
protected:
    // Layer names are set before every test, since masks built from names depend on them. The log
    // is cleared last, so that only what the test itself causes is found in it.
    void SetUp() override {
        Layers::SetName(kGround, "Ground");
        Layers::SetName(kPlayer, "Player");
        Layers::SetName(kEnemy, "Enemy");
        Layers::SetName(kPlayerHit, "PlayerHit");
        engine::Log::ClearCaptured();
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) e.RunFrame(kDt);
    }
    Body* MakeBody(const std::string& name, Vec3 at, bool gravity = false, int layer = 0) {
        Node* n = e.CreateNode(name);
        // The node is placed before the body is added, so the body starts where it belongs and the
        // placing is not a teleport.
        n->SetLocalPosition(at);
        n->SetLayer(layer);
        auto* b = n->AddComponent<Body>();
        b->useGravity = gravity;
        return b;
    }
    BoxShape* AddBox(Node* n, Vec2 size, bool sensor = false) {
        auto* s = n->AddComponent<BoxShape>();
        // Sizes are full widths and heights, so a box of 10 reaches 5 from its centre.
        s->size = size;
        s->sensor = sensor;
        return s;
    }
    // A sensor box on a kinematic body crossing x = 0 from the left at 200 units/s.
    Body* MakeSweeper(const std::string& name, int layer = 0, float startX = -50) {
        Body* b = MakeBody(name, {startX, 0, 0}, false, layer);
        // Kinematic, so it keeps its speed and is not stopped or pushed by what it crosses.
        b->kinematic = true;
        // 200 units/s is 1.67 units a frame. Against a target of the same size at x = 0 it
        // overlaps between x = -10 and 10, so from -50 it enters after about 24 frames and leaves
        // after about 36.
        b->SetVelocity({200, 0, 0});
        AddBox(&b->GetNode(), {10, 10}, true);
        b->GetNode().AddComponent<Recorder>(&log);
        return b;
    }
    BoxShape* MakeTarget(const std::string& name, int layer = 0) {
        // The target has a body, though it never moves, because two shapes without bodies do not
        // notify each other.
        Body* b = MakeBody(name, {0, 0, 0}, false, layer);
        b->GetNode().AddComponent<Recorder>(&log);
        return AddBox(&b->GetNode(), {10, 10});
    }

    std::vector<std::string> log;  // outlives the engine, which may still deliver as it shuts down
    TestEngine e;
};

using Strings = std::vector<std::string>;

// ---- motion ----

TEST_F(Physics, FreeFallMatchesTheClosedForm) {
    for (float g : {-9.81f, -300.0f}) {
        TestEngine local;
        engine::Physics::SetGravity({0, g, 0});
        Node* n = local.CreateNode("faller");
        n->SetLocalPosition({0, 100, 0});
        auto* b = n->AddComponent<Body>();
        for (int i = 0; i < 120; ++i) local.RunFrame(kDt);
        // 120 frames of 1/120 s make one second, so the speed should equal g and the height 100 +
        // g / 2. For g = -300 that is -50, give or take half a step of the final speed, 300 / 120
        // / 2 = 1.25 units.
        const float t = 1.0f;
        EXPECT_NEAR(b->Velocity().y, g * t, std::fabs(g) * 1e-4f) << g;
        // Stepping ahead of the velocity adds at most half a step of the final speed.
        EXPECT_NEAR(n->LocalPosition().y, 100 + 0.5f * g * t * t, 0.5f * std::fabs(g) * kDt * t + 1e-3f) << g;
        EXPECT_EQ(b->Velocity().x, 0);
    }
}

// The case pairs include a change of drag halfway, so a value taken only once when the body is
// made would fail.
TEST_F(Physics, DragDecaysSpeedExponentiallyAndMayChangeAnyTime) {
    struct Case {
        float drag1, drag2;  // for the first and the second quarter second
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{10, 10}, Case{0, 10}, Case{10, 0}}) {
        TestEngine local;
        Node* n = local.CreateNode("slider");
        auto* b = n->AddComponent<Body>();
        b->useGravity = false;
        b->drag = c.drag1;
        b->SetVelocity({100, 0, 0});
        for (int i = 0; i < 30; ++i) local.RunFrame(kDt);
        b->drag = c.drag2;
        for (int i = 0; i < 30; ++i) local.RunFrame(kDt);
        // 30 frames are a quarter second, and the two halves multiply, so their exponents add.
        // With drag 0 and then 10, 100 * exp(-2.5) leaves about 8.2. The tolerance is relative
        // because the results span from 100 down to below 1.
        float expected = 100 * std::exp(-(c.drag1 + c.drag2) * 0.25f);
        EXPECT_NEAR(b->Velocity().x, expected, expected * 1e-4f) << c.drag1 << " then " << c.drag2;
    }
}

// Impulse divides by mass (60 / 2 = 30) and VelocityChange does not. The other two also multiply
// by the step: Acceleration gives 120 / 120 = 1 at any mass, Force gives 120 / 4 / 120 = 0.25.
TEST_F(Physics, ForcesFollowTheirModes) {
    struct Case {
        ForceMode mode;
        float mass, force, expected;  // expected speed after one step
    };
    const Case cases[] = {
        {ForceMode::Impulse, 1, 60, 60},        {ForceMode::Impulse, 2, 60, 30},
        {ForceMode::VelocityChange, 4, 60, 60}, {ForceMode::Acceleration, 1, 120, 1},
        {ForceMode::Acceleration, 4, 120, 1},   {ForceMode::Force, 4, 120, 0.25f},
    };
    for (const Case& c : cases) {
        TestEngine local;
        Node* n = local.CreateNode("pushed");
        auto* b = n->AddComponent<Body>();
        b->useGravity = false;
        b->mass = c.mass;
        b->AddForce({0, c.force, 0}, c.mode);
        local.RunFrame(kDt);
        EXPECT_NEAR(b->Velocity().y, c.expected, 1e-5f * c.expected)
            << static_cast<int>(c.mode) << " mass " << c.mass;
        // The force must be gone after the step that used it. Were it kept, the Acceleration cases
        // would read 2 here.
        local.RunFrame(kDt);  // continuous forces last one step only
        EXPECT_NEAR(b->Velocity().y, c.expected, 1e-5f * c.expected);
    }
}

// No frame is run: the impulse has to show in Velocity() right away, so code that reads the speed
// just after a jump sees it. Gravity is on but has had no step to act in.
TEST_F(Physics, AnImpulseOf60OnMass1Reads60AtOnce) {
    Body* b = MakeBody("jumper", {0, 0, 0}, true);
    b->AddForce({0, 60, 0}, ForceMode::Impulse);
    EXPECT_EQ(b->Velocity().y, 60);
}

// Box2D limits the speed of a body unless its settings allow more. At 1000 units/s the dasher
// covers 8.3 units a step, and both its speed and the distance after one second must come out
// whole.
TEST_F(Physics, SpeedsOfSeveralHundredUnitsAreNotClamped) {
    for (float speed : {300.0f, 1000.0f}) {
        TestEngine local;
        Node* n = local.CreateNode("dasher");
        auto* b = n->AddComponent<Body>();
        b->useGravity = false;
        b->SetVelocity({speed, -speed, 0});
        for (int i = 0; i < 120; ++i) local.RunFrame(kDt);
        EXPECT_FLOAT_EQ(b->Velocity().x, speed);
        EXPECT_NEAR(n->LocalPosition().x, speed, speed * 1e-4f);
        EXPECT_NEAR(n->LocalPosition().y, -speed, speed * 1e-4f);
    }
}

TEST_F(Physics, KinematicBodiesIgnoreGravityAndForcesAndAreNotPushed) {
    // Gravity is on and a large impulse is given below, so the wall has three reasons to move
    // counting the runner, and its position is still compared exactly.
    Body* wall = MakeBody("wall", {20, 0, 0}, true);
    wall->kinematic = true;
    AddBox(&wall->GetNode(), {10, 100});
    wall->AddForce({0, 500, 0}, ForceMode::Impulse);
    Body* runner = MakeBody("runner", {0, 0, 0});
    AddBox(&runner->GetNode(), {10, 10});
    for (int i = 0; i < 120; ++i) {
        // Set anew before each step, because the contact with the wall takes the speed away.
        runner->SetVelocity({100, 0, 0});
        Run(1);
    }
    EXPECT_EQ(wall->GetNode().LocalPosition(), Vec3(20, 0, 0));
    // The wall's near face is at 15 and the runner reaches 5 ahead of its centre, so it stops near
    // x = 10. Without the wall it would be at 100.
    EXPECT_LT(runner->GetNode().LocalPosition().x, 10.5f);  // stopped against the wall
}

TEST_F(Physics, MovingABodysNodeTeleportsIt) {
    Body* b = MakeBody("b", {0, 0, 0});
    b->SetVelocity({60, 0, 0});
    Run(60);
    // Writing to the node of a moving body puts the body there and leaves its velocity alone: it
    // goes on from -100 at 60 units/s and after half a second is at -70.
    b->GetNode().SetLocalPosition({-100, 5, 3});
    Run(60);
    EXPECT_NEAR(b->GetNode().LocalPosition().x, -70, 1e-3f);
    EXPECT_EQ(b->GetNode().LocalPosition().y, 5);
    EXPECT_EQ(b->GetNode().LocalPosition().z, 3);  // depth is the node's own
}

// ---- shapes and queries ----

TEST_F(Physics, CheckCircleFindsABodyRestingOnGroundOnlyWithTheGroundMask) {
    engine::Physics::SetGravity({0, -300, 0});
    Node* ground = e.CreateNode("ground");
    ground->SetLayer(kGround);
    AddBox(ground, {400, 10});
    Body* player = MakeBody("player", {0, 40, 0}, true, kPlayer);
    AddBox(&player->GetNode(), {10, 10});
    // The fall of 30 units takes sqrt(2 * 30 / 300), about 0.45 s or 54 frames; the rest is time
    // to settle.
    Run(240);
    EXPECT_NEAR(player->GetNode().LocalPosition().y, 10, 0.2f);  // on top: 5 + 5
    EXPECT_NEAR(player->Velocity().y, 0, 1);

    // The bottom edge of the player's box, which touches the top of the ground at y = 5.
    Vec3 feet = player->GetNode().WorldPosition() - Vec3(0, 5, 0);
    EXPECT_TRUE(engine::Physics::CheckCircle(feet, 2, Layers::Mask({"Ground"})));
    EXPECT_FALSE(engine::Physics::CheckCircle(feet, 2, Layers::Mask({"Enemy", "PlayerHit"})));
    // The small circle sits 2.5 above the feet with radius 0.5, so its lowest point is still 2
    // units clear of the ground.
    EXPECT_FALSE(engine::Physics::CheckCircle(feet + Vec3(0, 0.5f + 2, 0), 0.5f, Layers::Mask({"Ground"})));
    // With every layer allowed, the player's own box is found too, which is why a check for ground
    // has to use a mask.
    auto all = engine::Physics::OverlapCircle(feet, 2, engine::LayerMask::All());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "ground");  // creation order
    EXPECT_EQ(all[1]->Name(), "player");
}

TEST_F(Physics, OffsetAndSizeFollowTheWorldScaleMirroringOnNegativeX) {
    struct Case {
        // The parent's scale other than (1,1) also asks for a child node; see the loop below.
        Vec2 parentScale, scale;
        Vec2 center, size;  // expected world bounds
    };
    // Node at (100, 50) (child: parent at (100, 50), child at local (10, 0)); box offset (5, 2), size (4, 6).
    const Case cases[] = {
        {{1, 1}, {1, 1}, {105, 52}, {4, 6}},  {{1, 1}, {-1, 1}, {95, 52}, {4, 6}},
        {{1, 1}, {-2, 1}, {90, 52}, {8, 6}},  {{1, 1}, {1, -0.5f}, {105, 49}, {4, 3}},
        {{-1, 1}, {1, 1}, {85, 52}, {4, 6}},   // mirrored parent: the child's position and offset flip
        {{-1, 1}, {-1, 1}, {95, 52}, {4, 6}},  // mirrored twice
    };
    for (const Case& c : cases) {
        TestEngine local;
        Node* parent = local.CreateNode("parent");
        parent->SetLocalPosition({100, 50, 0});
        parent->SetLocalScale({c.parentScale.x, c.parentScale.y, 1});
        Node* n = parent;
        // Without a mirrored parent the one node plays both parts, and the scale set below
        // replaces the parent scale of (1,1). With one, the child at local (10, 0) lands at 100 -
        // (10 + 5) = 85, or at 100 - (10 - 5) = 95 when it is mirrored itself.
        if (!(c.parentScale == Vec2{1, 1})) {
            n = parent->CreateChild("child");
            n->SetLocalPosition({10, 0, 0});
        }
        n->SetLocalScale({c.scale.x, c.scale.y, 1});
        auto* box = n->AddComponent<BoxShape>();
        box->offset = {5, 2};
        box->size = {4, 6};
        // Asked before any frame has run, so bounds and the query after it must follow the node as
        // it stands and not wait for a step.
        engine::Bounds b = box->GetBounds();
        EXPECT_NEAR(b.center.x, c.center.x, 1e-4f) << c.scale.x << " under " << c.parentScale.x;
        EXPECT_NEAR(b.center.y, c.center.y, 1e-4f);
        // The size stays positive under a negative scale: -2 gives a width of 4 * 2 = 8.
        EXPECT_NEAR(b.size.x, c.size.x, 1e-4f);
        EXPECT_NEAR(b.size.y, c.size.y, 1e-4f);
        EXPECT_TRUE(
            engine::Physics::CheckCircle({c.center.x, c.center.y, 0}, 0.1f, engine::LayerMask::All()));
    }
}

// The points are chosen between a shape's outline and its bounding box, so a query that stopped at
// the bounding box would fail.
TEST_F(Physics, CirclesAndCapsulesScaleAndQueryExactly) {
    Node* c = e.CreateNode("circle");
    c->SetLocalScale({-2, 1, 1});
    // A circle cannot stretch, so it takes the larger scale without its sign: 5 * 2 = 10 in every
    // direction, also along y where the scale is 1.
    c->AddComponent<CircleShape>()->radius = 5;  // radius 10 after scale
    Node* k = e.CreateNode("capsule");
    k->SetLocalPosition({100, 0, 0});
    auto* cap = k->AddComponent<CapsuleShape>();
    cap->radius = 5;
    // The height includes both round ends: 40 tall with radius 5 puts the cap centres 15 above and
    // below the middle.
    cap->height = 40;
    auto bounds = cap->GetBounds();
    EXPECT_FLOAT_EQ(bounds.size.x, 10);
    EXPECT_FLOAT_EQ(bounds.size.y, 40);
    auto mask = engine::LayerMask::All();
    EXPECT_TRUE(engine::Physics::CheckCircle({0, 9.5f, 0}, 0.1f, mask));
    // The point is about 10.18 from the centre, so even with its own radius of 0.1 it stays
    // outside the 10.
    EXPECT_FALSE(
        engine::Physics::CheckCircle({7.2f, 7.2f, 0}, 0.1f, mask));  // inside the square, outside the circle
    EXPECT_TRUE(engine::Physics::CheckCircle({100, 19.5f, 0}, 0.1f, mask));
    EXPECT_FALSE(engine::Physics::CheckCircle({104.5f, 19.5f, 0}, 0.1f, mask));  // the rounded corner
    EXPECT_TRUE(engine::Physics::CheckCircle({104.5f, 0, 0}, 0.1f, mask));
}

// The bar is 20 long and turned by 45 degrees, so its end is near (107, 7). The first point lies
// on it and the second mirrors that point below, where the bar does not go.
TEST_F(Physics, RotatedAndEdgeAlignedBoxesOverlapExactly) {
    Node* bone = e.CreateNode("bone");
    bone->SetLocalPosition({100, 0, 0});
    bone->SetLocalRotation(45);
    AddBox(bone, {20, 2});
    auto mask = engine::LayerMask::All();
    EXPECT_TRUE(engine::Physics::CheckCircle({106.5f, 6.5f, 0}, 0.5f, mask));
    EXPECT_FALSE(engine::Physics::CheckCircle({106.5f, -6.5f, 0}, 0.5f, mask));  // inside its bounds only

    // Boxes whose top and bottom edges line up, overlapping along x, and a rotated one across both.
    MakeTarget("target");
    // A sensor without a body. Its left edge is at x = 3, so it shares a strip 2 wide with the
    // target, and their tops and bottoms are level.
    Node* level = e.CreateNode("level");
    level->SetLocalPosition({8, 0, 0});
    level->AddComponent<Recorder>(&log);
    AddBox(level, {10, 10}, true);
    Node* tilted = e.CreateNode("tilted");
    tilted->SetLocalPosition({0, 9, 0});
    // Turned by 30 degrees, its lowest corner is at about (-4.2, 4.3), just inside the target's
    // top at 5.
    tilted->SetLocalRotation(30);
    tilted->AddComponent<Recorder>(&log);
    AddBox(tilted, {12, 4}, true);
    Run(1);
    // The two sensors have no body, so whatever they share gives no notice; only the pairs with
    // the target appear.
    EXPECT_EQ(log, (Strings{"target begin level", "level begin target", "target begin tilted",
                            "tilted begin target"}));
}

TEST_F(Physics, AMirroredBodyCarriesItsSolidShapeAcross) {
    engine::Physics::SetGravity({0, -300, 0});
    Node* post = e.CreateNode("post");  // a narrow pillar to the left of the body
    post->SetLocalPosition({-20, 0, 0});
    AddBox(post, {10, 10});
    Body* b = MakeBody("fighter", {0, 30, 0}, true);
    AddBox(&b->GetNode(), {10, 10})->offset = {20, 0};  // sits right of the body: nothing below it
    // Nothing is under the shape yet, so the body falls freely for a quarter second, about 9.4 of
    // its 30 units, and is still in the air when it turns.
    Run(30);
    b->GetNode().SetLocalScale({-1, 1, 1});  // turning round moves the shape over the post
    // After the turn the shape is at x = -20, above the post, and comes to rest with its centre at
    // 5 + 5 = 10. A solid shape left on its old side would fall past.
    Run(240);
    EXPECT_NEAR(b->GetNode().LocalPosition().y, 10, 0.2f);
}

// A shape whose node tree puts it past what Box2D takes (its checks abort on a billion units)
// collides with nothing, said once, until it is back within reach; the world steps on.
TEST_F(Physics, AShapeOutOfReachCollidesWithNothingUntilItIsBack) {
    // Each row puts the floor's box out of reach in another way. The first uses scales just under
    // a million that only go too far once multiplied, about 10 to the 12th.
    struct Case {
        const char* name;
        std::function<void(Node& parent, BoxShape& box)> reach;
    };
    const Case cases[] = {
        {"scales multiplied down the tree",
         [](Node& parent, BoxShape& box) {
             parent.SetLocalScale({999999, 999999, 1});
             box.GetNode().SetLocalScale({-999999, 999999, 1});
         }},
        {"an offset far out",
         [](Node&, BoxShape& box) {
             box.offset = {0, 2e6f};
         }},
        {"a scale that is not a number",
         [](Node&, BoxShape& box) {
             box.GetNode().SetLocalScale({NAN, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::ClearCaptured();
        engine::Physics::SetGravity({0, -300, 0});
        Node* parent = e.CreateNode("holder");
        Body* floor = MakeBody("floor", {0, 0, 0});
        // The floor must hold still without support, as its own shape is not there to rest on
        // anything.
        floor->kinematic = true;
        floor->GetNode().SetParent(parent);
        BoxShape* box = AddBox(&floor->GetNode(), {100, 10});
        Body* faller = MakeBody("faller", {0, 30, 0}, true);
        AddBox(&faller->GetNode(), {10, 10});
        c.reach(*parent, *box);
        // Half a second of free fall covers 0.5 * 300 * 0.25 = 37.5 units, so from 30 the faller
        // ends near -7.5. A working floor would have held it at 10.
        Run(60);
        EXPECT_LT(faller->GetNode().LocalPosition().y, 0) << "it fell through";
        size_t said =
            std::count_if(engine::Log::Captured().begin(), engine::Log::Captured().end(), [](auto& l) {
                return l.text ==
                       "BoxShape on 'floor': it reaches past 1000000 units from its body, so it collides "
                       "with nothing";
            });
        // The box is out of reach during all 60 frames but the message appears once, so it does
        // not repeat with every step.
        EXPECT_EQ(said, 1u);
        // Back within reach, it holds what falls on it.
        parent->SetLocalScale({1, 1, 1});
        box->GetNode().SetLocalScale({1, 1, 1});
        box->offset = {};
        faller->GetNode().SetLocalPosition({0, 30, 0});
        // Moving the node keeps the speed of the fall, so it is cleared to let the second drop
        // start from rest.
        faller->SetVelocity({0, 0, 0});
        Run(240);
        EXPECT_NEAR(faller->GetNode().LocalPosition().y, 10, 0.5f);
        // All rows share the fixture's engine, so both trees are removed and a frame is run before
        // the next row builds its own under the same names.
        Object::Destroy(parent);
        Object::Destroy(&faller->GetNode());
        Run(1);
    }
}

// ---- overlap notices ----

TEST_F(Physics, ASensorPassingThroughABodyBeginsAndEndsOnce) {
    MakeTarget("target");
    MakeSweeper("sensor");
    Run(60);
    EXPECT_EQ(log, (Strings{"target begin sensor", "sensor begin target", "target end sensor",
                            "sensor end target"}));
}

// A shape on a child tells its own node and the node of the body that carries it. The target hears
// the shape's node, "blade", and not "fighter".
TEST_F(Physics, NoticesReachTheBodyNodeOfAShapeOnAChild) {
    MakeTarget("target");
    Body* fighter = MakeBody("fighter", {-50, 0, 0});
    fighter->kinematic = true;
    fighter->SetVelocity({200, 0, 0});
    fighter->GetNode().AddComponent<Recorder>(&log);
    Node* blade = fighter->GetNode().CreateChild("blade");
    blade->AddComponent<Recorder>(&log);
    AddBox(blade, {10, 10}, true);
    // 30 frames at 1.67 units bring the blade to x = 0, still inside the target, so no end is
    // expected.
    Run(30);
    EXPECT_EQ(log, (Strings{"target begin blade", "blade begin target", "fighter begin target"}));
}

// The sensor has no body and is moved by setting its node, jumping in and out without passing
// through. The target's body makes the pair count.
TEST_F(Physics, AStaticSensorMovedByItsNodeSeesBodies) {
    MakeTarget("target");
    Node* area = e.CreateNode("area");
    area->AddComponent<Recorder>(&log);
    AddBox(area, {10, 10}, true);
    // Moved away before the first frame, so the overlap at the origin where it was made is not
    // noticed.
    area->SetLocalPosition({-100, 0, 0});
    Run(1);
    area->SetLocalPosition({0, 0, 0});
    Run(1);
    area->SetLocalPosition({100, 0, 0});
    Run(1);
    EXPECT_EQ(log, (Strings{"target begin area", "area begin target", "target end area", "area end target"}));
}

TEST_F(Physics, ADisabledOrDestroyedShapeLeavesWithoutNotice) {
    // The ways a shape can drop out while it overlaps something. None of them may send an end
    // notice, so a handler that counts overlaps cannot rely on one.
    enum class Way { DisableShape, DeactivateNode, DestroyShape, DestroyNode, DisableBody };
    for (Way way :
         {Way::DisableShape, Way::DeactivateNode, Way::DestroyShape, Way::DestroyNode, Way::DisableBody}) {
        // Declared outside the block that holds the engine, so it is still there for notices sent
        // while the engine shuts down.
        std::vector<std::string> local;
        {
            TestEngine e2;
            Node* t = e2.CreateNode("target");
            t->AddComponent<Body>()->useGravity = false;
            t->AddComponent<BoxShape>()->size = {10, 10};
            t->AddComponent<Recorder>(&local);
            Node* s = e2.CreateNode("sensor");
            s->SetLocalPosition({-50, 0, 0});
            auto* sb = s->AddComponent<Body>();
            sb->kinematic = true;
            sb->SetVelocity({200, 0, 0});
            Node* vol = s->CreateChild("volume");
            auto* box = vol->AddComponent<BoxShape>();
            box->size = {10, 10};
            box->sensor = true;
            // After 25 frames the sensor is at -50 + 41.7 = -8.3. The overlap starts at -10, so it
            // is only just inside.
            for (int i = 0; i < 25; ++i) e2.RunFrame(kDt);  // now inside
            ASSERT_EQ(local, (Strings{"target begin volume"}));
            switch (way) {
                case Way::DisableShape:
                    box->SetEnabled(false);
                    break;
                case Way::DeactivateNode:
                    vol->SetActive(false);
                    break;
                case Way::DestroyShape:
                    Object::Destroy(box);
                    break;
                case Way::DestroyNode:
                    Object::Destroy(vol);
                    break;
                case Way::DisableBody:
                    sb->SetEnabled(false);
                    break;
            }
            for (int i = 0; i < 5; ++i) e2.RunFrame(kDt);
            if (way == Way::DisableBody) {  // it stopped inside; nothing either way
                // With its body off the sensor stopped inside the target. The shape is turned off
                // before another frame runs, so turning the body on again does not begin the
                // overlap anew.
                sb->SetEnabled(true);
                sb->SetVelocity({200, 0, 0});
                box->SetEnabled(false);
            }
            // Where the sensor's body is still moving, this carries it past the target, so an end
            // notice held back until the shapes part would show up here.
            for (int i = 0; i < 40; ++i) e2.RunFrame(kDt);  // well past the target
            EXPECT_EQ(local, (Strings{"target begin volume"})) << static_cast<int>(way);
        }
    }
}

TEST_F(Physics, AShapeEnabledInsideAnotherBegins) {
    MakeTarget("target");
    // Starts at x = 0, on top of the target, and is then stopped, so the only thing that changes
    // later is whether the shape is enabled.
    Body* s = MakeSweeper("sensor", 0, 0);
    s->SetVelocity({});
    auto* box = s->GetNode().Find<BoxShape>();
    // Turned off before any frame runs, so the overlap has not begun when the log is checked.
    box->SetEnabled(false);
    Run(2);
    EXPECT_TRUE(log.empty());
    box->SetEnabled(true);
    Run(1);
    EXPECT_EQ(log, (Strings{"target begin sensor", "sensor begin target"}));
}

// Three shapes share one body, on two nodes, and all of them overlap.
TEST_F(Physics, TwoShapesOfOneBodyNeverNotifyEachOther) {
    Body* b = MakeBody("fighter", {0, 0, 0});
    b->GetNode().AddComponent<Recorder>(&log);
    AddBox(&b->GetNode(), {10, 10});
    Node* child = b->GetNode().CreateChild("sense");
    child->AddComponent<Recorder>(&log);
    AddBox(child, {20, 20}, true);
    AddBox(child, {5, 5}, true);
    Run(10);
    EXPECT_TRUE(log.empty());
    // The pairs are not just silent; they are not kept as overlaps at all.
    EXPECT_EQ(e.GetSystem<engine::PhysicsWorld>()->OverlapCount(), 0u);
}

// At least one of the two needs a body. One being a sensor is not enough.
TEST_F(Physics, TwoStaticShapesNeverNotify) {
    Node* a = e.CreateNode("a");
    a->AddComponent<Recorder>(&log);
    AddBox(a, {10, 10}, true);
    Node* b = e.CreateNode("b");
    AddBox(b, {10, 10});
    Run(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(Physics, TheLayerMatrixSilencesAPairAndLetsItBackIn) {
    // The pair has no order: it is set as (PlayerHit, Enemy) and read back the other way round.
    engine::Physics::IgnoreLayerCollision(kPlayerHit, kEnemy, true);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(kEnemy, kPlayerHit));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(kPlayerHit, kPlayer));
    MakeTarget("target", kEnemy);
    Body* s = MakeSweeper("sensor", kPlayerHit);
    // The sensor goes right through without a notice and ends at x = 50, from where it can be sent
    // back once the pair is allowed.
    Run(60);
    EXPECT_TRUE(log.empty());

    engine::Physics::IgnoreLayerCollision("PlayerHit", "Enemy", false);
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(kEnemy, kPlayerHit));
    s->SetVelocity({-200, 0, 0});
    Run(60);
    EXPECT_EQ(log, (Strings{"target begin sensor", "sensor begin target", "target end sensor",
                            "sensor end target"}));

    // Switching the pair off while it overlaps drops it without a notice; on again, it begins anew.
    log.clear();
    s->SetVelocity({200, 0, 0});
    // From -50 again, 30 frames bring the sensor to the middle of the target, with only the two
    // begin notices in the log.
    Run(30);
    ASSERT_EQ(log.size(), 2u);
    engine::Physics::IgnoreLayerCollision(kPlayerHit, kEnemy, true);
    // The step in between matters: it is where the world drops the overlap. After it the sensor is
    // at about 1.7 and is stopped, so the pair still overlaps when it is allowed again.
    Run(1);
    s->SetVelocity({});
    engine::Physics::IgnoreLayerCollision(kPlayerHit, kEnemy, false);
    Run(1);
    EXPECT_EQ(log, (Strings{"target begin sensor", "sensor begin target", "target begin sensor",
                            "sensor begin target"}));
}

TEST_F(Physics, TouchingBodiesSeparateWhenTheirLayersStopColliding) {
    Body* enemy = MakeBody("enemy", {30, 0, 0}, false, kEnemy);
    enemy->kinematic = true;
    AddBox(&enemy->GetNode(), {10, 40});
    Body* player = MakeBody("player", {0, 0, 0}, false, kPlayer);
    AddBox(&player->GetNode(), {10, 10});
    // The velocity is set before every step, since being blocked would otherwise stop the player
    // for good.
    auto push = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            player->SetVelocity({50, 0, 0});
            Run(1);
        }
    };
    push(60);
    float blocked = player->GetNode().LocalPosition().x;
    EXPECT_NEAR(blocked, 20, 0.5f);  // face to face
    // The two are already touching when the pair is switched off, so an existing contact has to be
    // let go as well as new ones prevented.
    engine::Physics::IgnoreLayerCollision(kPlayer, kEnemy);
    // 120 frames at 50 units/s add 50 to the 20 where the player was blocked, so it ends near 70,
    // well past the enemy at 30.
    push(120);
    EXPECT_GT(player->GetNode().LocalPosition().x, 60);  // walked through
}

TEST_F(Physics, HandlersMayDestroyAnythingAndLaterNoticesAreSkipped) {
    // Two sensors enter the target in the same step; the target's handler destroys the second one.
    class Destroyer : public Component {
    public:
        std::vector<std::string>* log;
        // Asked again at each use, so a node that is already gone is not destroyed a second time.
        Ref<Node> victim;
        void OnOverlapBegin(Shape& other) override {
            log->push_back("destroyer saw " + other.Name());
            if (auto* v = victim.Get()) Object::Destroy(v);
        }
    };
    BoxShape* target = MakeTarget("target");
    auto* d = target->GetNode().AddComponent<Destroyer>();
    d->log = &log;
    // Apart from each other, both across the target's top and bottom edges.
    MakeSweeper("first")->GetNode().SetLocalPosition({-50, 8, 0});
    // At y = 8 and y = -8 the boxes each overlap the target by 2 units and are 6 apart. They share
    // the same x and speed, so both enter in the same step.
    Body* second = MakeSweeper("second");
    second->GetNode().SetLocalPosition({-50, -8, 0});
    d->victim = &second->GetNode();
    Run(30);
    // The first pair is told in full, and the notices for the second, already due in this step,
    // are dropped in both directions.
    EXPECT_EQ(log, (Strings{"target begin first", "destroyer saw first", "first begin target"}));
}

// Plays the same busy scene twice, each time in an engine of its own, so state carried over from
// the first run would show as a difference.
TEST_F(Physics, RunsAreReproducibleToTheLastBit) {
    auto run = [](std::vector<float>& positions, std::vector<std::string>& notices) {
        TestEngine local;
        engine::Physics::SetGravity({0, -300, 0});
        Node* ground = local.CreateNode("ground");
        ground->AddComponent<BoxShape>()->size = {400, 10};
        for (int i = 0; i < 12; ++i) {
            Node* n = local.CreateNode("box" + std::to_string(i));
            n->SetLocalPosition(
                {static_cast<float>(i % 4) * 7.3f - 10, 20.0f + static_cast<float>(i) * 9, 0});
            auto* b = n->AddComponent<Body>();
            b->mass = 1 + static_cast<float>(i % 3);
            b->drag = static_cast<float>(i % 2);
            if (i % 3 == 0)
                n->AddComponent<CircleShape>()->radius = 4;
            else
                n->AddComponent<BoxShape>()->size = {8, 8};
            Node* s = n->CreateChild("sensor" + std::to_string(i));
            auto* c = s->AddComponent<CapsuleShape>();
            c->radius = 3;
            c->height = 14;
            c->sensor = true;
            s->AddComponent<Recorder>(&notices);
            b->SetVelocity({static_cast<float>(i) * 3 - 15, 0, 0});
        }
        for (int f = 0; f < 240; ++f) local.RunFrame(kDt);
        // Reads the root nodes, the ground and the twelve boxes; the sensors are children and move
        // with them.
        for (auto& r : local.Scenes().Active()->Roots()) {
            Vec3 p = r->LocalPosition();
            positions.push_back(p.x);
            positions.push_back(p.y);
        }
    };
    std::vector<float> a, b;
    std::vector<std::string> na, nb;
    run(a, na);
    run(b, nb);
    ASSERT_EQ(a.size(), b.size());
    // Compares bytes and not values, so even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // Without notices the comparison after this would pass while showing nothing.
    EXPECT_FALSE(na.empty());
    EXPECT_EQ(na, nb);
}

namespace {
// Every shape's overlap geometry as its node stands now, for checking the world against brute force.
engine::overlap::Parts PartsOf(Shape* s) {
    // Builds the parts from the shape's present pieces without going through OverlapParts(), so it
    // can serve as a check on what a shape keeps.
    engine::ShapePiece pieces[Shape::kMaxPieces];
    engine::overlap::Parts parts;
    parts.Build(pieces, s->WorldPieces(pieces));
    return parts;
}
}  // namespace

TEST_F(Physics, OverlapPassFindsExactlyThePairsThatTestingEveryPairFinds) {
    // A crowd going back and forth through each other, over static ground, walls and a static sensor,
    // with one pair of layers ignored: after every step the overlaps the notices describe must be
    // the qualifying pairs that overlap, no more and no fewer.
    engine::Physics::IgnoreLayerCollision(kPlayer, kEnemy, true);
    std::vector<Shape*> shapes;
    std::vector<Body*> bodies;
    // The pairs that overlap according to the notices alone: a begin puts one in and an end takes
    // it out. A missed end would leave a pair behind for good.
    std::set<std::pair<std::string, std::string>> heard;
    struct Listener : Component {
        explicit Listener(std::set<std::pair<std::string, std::string>>* h) : heard(h) {}
        void OnOverlapBegin(Shape& o) override { heard->insert(Key(o)); }
        void OnOverlapEnd(Shape& o) override { heard->erase(Key(o)); }
        // Sorts the two names, so both sides of an overlap make the same key and the second notice
        // changes nothing. The declared return type copies the strings, where std::minmax itself
        // only refers to its arguments.
        std::pair<std::string, std::string> Key(Shape& o) const { return std::minmax(Name(), o.Name()); }
        std::set<std::pair<std::string, std::string>>* heard;
    };
    // The listener goes on the shape's own node. Names are the keys, so every shape here needs a
    // node with a name of its own.
    auto place = [&](Node* n, Shape* s) {
        n->AddComponent<Listener>(&heard);
        shapes.push_back(s);
    };
    Node* ground = e.CreateNode("ground");
    ground->SetLayer(kGround);
    place(ground, AddBox(ground, {400, 10}));
    Node* wall = e.CreateNode("wall");
    wall->SetLocalPosition({90, 30, 0});
    place(wall, AddBox(wall, {10, 60}));
    Node* trap = e.CreateNode("trap");
    trap->SetLocalPosition({-40, 12, 0});
    place(trap, AddBox(trap, {20, 8}, true));
    // The remainders spread positions, speeds, layers and directions unevenly but the same way in
    // each run, so a failing frame can be found again.
    for (int i = 0; i < 24; ++i) {
        Body* b = MakeBody("b" + std::to_string(i),
                           {static_cast<float>(i * 37 % 180) - 90, 8.0f + i % 5 * 4, 0}, false,
                           i % 3 == 0   ? kPlayer
                           : i % 3 == 1 ? kEnemy
                                        : kPlayerHit);
        // Kinematic bodies pass through each other, so the solid shapes do not jam the crowd.
        b->kinematic = true;
        b->SetVelocity({static_cast<float>(60 + i * 13 % 90) * (i % 2 ? 1 : -1), 0, 0});
        bodies.push_back(b);
        Node* solid = b->GetNode().CreateChild("solid" + std::to_string(i));
        solid->SetLayer(b->GetNode().Layer());
        place(solid, AddBox(solid, {6, 10}));
        Node* hit = b->GetNode().CreateChild("hit" + std::to_string(i));
        // Alternates between the two layers that ignore each other, so some overlapping pairs must
        // be left out.
        hit->SetLayer(i % 2 ? kPlayer : kEnemy);
        hit->SetLocalPosition({5, 2, 0});
        auto* c = hit->AddComponent<CapsuleShape>();
        c->radius = 2;
        c->height = 9;
        c->sensor = true;
        place(hit, c);
    }
    // The rule for a notice: at least one sensor, at least one body, not both on the same body,
    // and layers that do not ignore each other.
    auto qualify = [](Shape* a, Shape* b) {
        Body* ba = a->AttachedBody();
        Body* bb = b->AttachedBody();
        return (a->sensor || b->sensor) && (ba || bb) && ba != bb &&
               !engine::Physics::GetIgnoreLayerCollision(a->GetNode().Layer(), b->GetNode().Layer());
    };
    size_t seen = 0;
    for (int f = 0; f < 180; ++f) {
        e.RunFrame(kDt);
        for (Body* b : bodies) {  // turn round at the edges
            // Only the velocity changes after the frame, so the positions tested below are still
            // those the step worked with. Checking the direction as well keeps a body outside the
            // edge from being turned back and forth.
            float x = b->GetNode().LocalPosition().x, v = b->Velocity().x;
            if ((x > 110 && v > 0) || (x < -110 && v < 0)) b->SetVelocity({-v, 0, 0});
        }
        std::set<std::pair<std::string, std::string>> expected;
        // The plain way: 51 shapes give 1275 pairs, each built afresh in every frame.
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j)
                if (qualify(shapes[i], shapes[j]) && PartsOf(shapes[i]).Overlaps(PartsOf(shapes[j])))
                    expected.insert(std::minmax(shapes[i]->Name(), shapes[j]->Name()));
        // Stops at the first frame that differs, since the frames after it would only repeat the
        // same fault.
        ASSERT_EQ(heard, expected) << "frame " << f;
        EXPECT_EQ(engine::PhysicsWorld::Current().OverlapCount(), expected.size());
        seen += expected.size();
    }
    // More than one overlap a frame on average, so the comparison above was not between empty
    // sets.
    EXPECT_GT(seen, 180u);  // the crowd did meet
}

TEST_F(Physics, QueriesSeeEveryChangeOfLayerParentBodyAndState) {
    // The world keeps its shapes by layer and knows each one's body; after each change a query must
    // answer as testing every shape would.
    Node* ground = e.CreateNode("ground");
    ground->SetLayer(kGround);
    BoxShape* floor = AddBox(ground, {100, 10});
    Body* mover = MakeBody("mover", {0, 0, 0}, false, kPlayer);
    mover->kinematic = true;
    Node* loose = e.CreateNode("loose");
    loose->SetLayer(kEnemy);
    BoxShape* piece = AddBox(loose, {4, 4});
    BoxShape* probe = AddBox(&mover->GetNode(), {4, 4}, true);
    // A query takes these bits directly: each is the layer's index turned into one bit.
    const uint32_t groundMask = 1u << kGround, enemy = 1u << kEnemy, player = 1u << kPlayer;
    // The changes add up from row to row, so the order of the rows matters. An empty change asks
    // the same world again with another mask or without sensors.
    struct Case {
        const char* what;
        std::function<void()> change;
        uint32_t mask;
        bool sensors;
        std::vector<Shape*> expected;
    };
    // All three shapes are centred on the origin, so the circle reaches each one and only layer,
    // sensor flag and state decide. A shape under a switched-off body drops out, and comes back as
    // a static shape once that body is destroyed.
    std::vector<Case> cases = {
        {"as built", [] {}, groundMask | enemy, true, {floor, piece}},
        {"a layer changed", [&] { loose->SetLayer(kGround); }, groundMask, true, {floor, piece}},
        {"and left the old one", [] {}, enemy, true, {}},
        {"sensors left out", [] {}, player, false, {}},
        {"sensors in", [] {}, player, true, {probe}},
        {"its body turned off", [&] { mover->SetEnabled(false); }, player, true, {}},
        {"its body back on", [&] { mover->SetEnabled(true); }, player, true, {probe}},
        {"moved under a body that is off",
         [&] {
             mover->SetEnabled(false);
             loose->SetParent(&mover->GetNode());
         },
         groundMask,
         true,
         {floor}},
        {"that body destroyed",
         [&] {
             Object::Destroy(mover);
             e.RunFrame(kDt);
         },
         groundMask,
         true,
         {floor, piece}},
        {"a shape turned off", [&] { floor->SetEnabled(false); }, groundMask, true, {piece}},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(engine::Physics::OverlapCircle({0, 0, 0}, 3, c.mask, c.sensors), c.expected) << c.what;
        // CheckCircle has to agree with OverlapCircle in every row.
        EXPECT_EQ(engine::Physics::CheckCircle({0, 0, 0}, 3, c.mask, c.sensors), !c.expected.empty())
            << c.what;
    }
}

namespace {
// Tells 0 from -0 and accepts a NaN that matches itself, where == would do the opposite in both
// cases.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(b2Vec2 a, b2Vec2 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y);
}
// Field by field (the padding between them may differ).
bool SameParts(const engine::overlap::Parts& a, const engine::overlap::Parts& b) {
    // Compares the number of pieces before walking them, so the loop stays within both.
    if (a.count != b.count || !SameBits(a.lo, b.lo) || !SameBits(a.hi, b.hi)) return false;
    for (int i = 0; i < a.count; ++i) {
        const auto& p = a.piece[i];
        const auto& q = b.piece[i];
        if (p.circle != q.circle || !SameBits(p.c, q.c) || !SameBits(p.lo, q.lo) || !SameBits(p.hi, q.hi))
            return false;
        // A round piece is compared by its radius and any other by its half sizes and direction,
        // so only the fields its kind uses can make a difference.
        if (p.circle ? !SameBits(p.r, q.r)
                     : !(SameBits(p.hx, q.hx) && SameBits(p.hy, q.hy) && SameBits(p.ux, q.ux) &&
                         SameBits(p.uy, q.uy)))
            return false;
    }
    return true;
}
}  // namespace

TEST_F(Physics, KeptOverlapGeometryFollowsEveryChangeToTheLastBit) {
    // Each shape keeps its overlap geometry and redoes only the centres while its node merely moves;
    // after any change, and with no step between, it must equal geometry made afresh.
    Body* body = MakeBody("body", {12.3f, -4.1f, 0});
    body->kinematic = true;
    Node& root = body->GetNode();
    Node* arm = root.CreateChild("arm");
    arm->SetLocalPosition({3.7f, 1.9f, 0});
    arm->SetLocalRotation(30);
    BoxShape* box = AddBox(arm, {6, 2}, true);
    box->offset = {1.1f, -0.3f};
    Node* head = root.CreateChild("head");
    head->SetLocalPosition({-0.7f, 9.3f, 0});
    head->SetLocalScale({1.5f, 0.5f, 1});
    auto* circle = head->AddComponent<CircleShape>();
    circle->radius = 2.2f;
    circle->sensor = true;
    auto* capsule = root.AddComponent<CapsuleShape>();
    capsule->radius = 1.3f;
    capsule->height = 7.9f;
    capsule->offset = {0.4f, 0.6f};
    const std::vector<Shape*> shapes = {box, circle, capsule};
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Moves alternate with turns, mirroring and size changes, so a shape must notice when its kept
    // sizes and directions no longer hold. Minus zero equals zero in a comparison but has other
    // bits. The capsule of height 1 is shorter than its two radii of 1.3, so it becomes a circle
    // and must later turn back.
    const std::vector<Case> cases = {
        {"as built", [] {}},
        {"the body moved",
         [&] {
             root.SetLocalPosition({-31.7f, 8.9f, 0});
         }},
        {"and again",
         [&] {
             root.SetLocalPosition({-31.6f, 8.95f, 2});
         }},
        {"a child moved",
         [&] {
             arm->SetLocalPosition({-2.3f, 0.1f, 0});
         }},
        {"the body turned", [&] { root.SetLocalRotation(-17); }},
        {"then moved",
         [&] {
             root.SetLocalPosition({0.3f, 0.2f, 0});
         }},
        {"the body mirrored",
         [&] {
             root.SetLocalScale({-1, 1, 1});
         }},
        {"unturned to minus zero", [&] { root.SetLocalRotation(-0.0f); }},
        {"sizes changed",
         [&] {
             box->size = {3, 7};
             circle->radius = 0.4f;
         }},
        {"offsets changed",
         [&] {
             box->offset = {-2, 0};
             capsule->offset = {0, -1};
         }},
        {"the capsule shortened into a circle", [&] { capsule->height = 1; }},
        {"and lengthened", [&] { capsule->height = 12; }},
        {"a step ran", [&] { Run(1); }},
        {"moved after the step",
         [&] {
             root.SetLocalPosition({5, 5, 0});
         }},
    };
    for (const Case& c : cases) {
        c.change();
        for (Shape* s : shapes) {
            // This call has to take up the change; the one after it can answer from what is kept.
            EXPECT_TRUE(SameParts(s->OverlapParts(), PartsOf(s))) << c.what << ": " << s->Name();
            // Asked twice with nothing changed, it answers the same.
            EXPECT_TRUE(SameParts(s->OverlapParts(), PartsOf(s))) << c.what << ": " << s->Name();
        }
    }
    // Queries between steps see a node where it stands now and a shape at its present size.
    box->size = {2, 2};
    box->offset = {};
    arm->SetLocalRotation(0);
    // Where the box's centre stands now that its offset is zero.
    Vec2 at = arm->TransformPoint({0, 0});
    EXPECT_EQ(engine::Physics::OverlapCircle({at.x, at.y, 0}, 0.5f, engine::LayerMask::All()),
              (std::vector<Shape*>{box}));
    // Moves the box 40 units away with no step run, so a query that used the last step's position
    // would still find it.
    arm->SetLocalPosition(arm->LocalPosition() + Vec3(40, 0, 0));
    EXPECT_TRUE(engine::Physics::OverlapCircle({at.x, at.y, 0}, 0.5f, engine::LayerMask::All()).empty());
    // Now 90 wide, the box reaches 45 to each side and covers the point again from 40 away. A
    // search that went by the old size would miss it.
    box->size = {90, 2};
    EXPECT_EQ(engine::Physics::OverlapCircle({at.x, at.y, 0}, 0.5f, engine::LayerMask::All()),
              (std::vector<Shape*>{box}));
}

// ---- layers, data, debug drawing ----

TEST_F(Physics, LayerNamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Player"), kPlayer);
    EXPECT_EQ(Layers::NameToLayer("player"), -1);  // exact names
    EXPECT_EQ(Layers::LayerToName(kEnemy), "Enemy");
    // An index past the last layer gives an empty name and no error.
    EXPECT_EQ(Layers::LayerToName(40), "");
    EXPECT_EQ(Layers::Mask({"Ground", "Enemy"}), (1u << kGround) | (1u << kEnemy));
    // An unknown name is left out with a warning and the rest of the mask stands.
    EXPECT_EQ(Layers::Mask({"Ground", "Nowhere"}), 1u << kGround);
    EXPECT_TRUE(
        engine::Log::Contains(engine::LogLevel::Warning, "Layer mask: there is no layer named 'Nowhere'"));
    // Layers run from 0 to 31, so 32 is refused; a name already in use by another layer is refused
    // too.
    EXPECT_FALSE(Layers::SetName(32, "Sensor"));
    EXPECT_FALSE(Layers::SetName(12, "Player"));  // taken
    EXPECT_TRUE(Layers::SetName(12, "Sensor"));
    EXPECT_EQ(Layers::NameToLayer("Sensor"), 12);

    engine::LoadContext ctx;
    std::string err;
    engine::LayerMask m;
    ASSERT_TRUE(engine::FieldCodec<engine::LayerMask>::Read(engine::Json::parse(R"(["Ground","Sensor"])"), m,
                                                            ctx, err));
    EXPECT_EQ(m.value, (1u << kGround) | (1u << 12));
    // A number is taken as the mask's bits: 256 is 1 << 8, the ground layer.
    ASSERT_TRUE(engine::FieldCodec<engine::LayerMask>::Read(engine::Json(256), m, ctx, err));
    EXPECT_TRUE(m.Contains(kGround));
    // In authored data an unknown layer name is an error with a reason, stricter than
    // Layers::Mask, which only warns.
    EXPECT_FALSE(
        engine::FieldCodec<engine::LayerMask>::Read(engine::Json::parse(R"(["Lava"])"), m, ctx, err));
    EXPECT_EQ(err, "there is no layer named 'Lava'");
}

TEST_F(Physics, BadLayerIndicesAndValuesWarnAndChangeNothing) {
    engine::Physics::IgnoreLayerCollision(3, 40, true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning,
                                      "Physics.IgnoreLayerCollision: layers 3 and 40 must be within 0..31"));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(3, 40));
    Body* b = MakeBody("b", {0, 0, 0});
    // A velocity that is not a number is dropped whole and the old one, zero, stays.
    b->SetVelocity({NAN, 0, 0});
    EXPECT_EQ(b->Velocity().x, 0);
    // A mass of zero would mean dividing by zero when the impulse is applied; the body uses 0.0001
    // in its place and says so.
    b->mass = 0;
    b->AddForce({0, 1, 0}, ForceMode::Impulse);
    Run(1);
    EXPECT_TRUE(
        engine::Log::Contains(engine::LogLevel::Warning, "Body 'b': mass 0 must be positive; using 0.0001"));
    // A negative radius finds nothing, even with no limit on layers.
    EXPECT_TRUE(engine::Physics::OverlapCircle({0, 0, 0}, -1, engine::LayerMask::All()).empty());
}

// Fills components through the type registry, by the names used in JSON, so a renamed or
// unregistered field fails here.
TEST_F(Physics, AuthoredFieldsAreRegistered) {
    struct Field {
        const char* type;
        const char* json;
    };
    // An offset may have two or three numbers; the third is not kept, as [1, 2, 0] is read back as
    // (1, 2). "enabled" is read like any other field.
    const Field fields[] = {
        {"Body", R"({"mass": 2, "drag": 10, "useGravity": false, "kinematic": true})"},
        {"BoxShape", R"({"size": [20, 40], "offset": [1, 2, 0], "sensor": true, "enabled": false})"},
        {"CircleShape", R"({"radius": 3, "offset": [1, 2], "friction": 0.5})"},
        {"CapsuleShape", R"({"radius": 3, "height": 12})"},
    };
    // The components are created and given their values between this call and EndConstruction(),
    // and are looked at only afterwards.
    e.BeginConstruction();
    Node* n = e.CreateNode("data");
    for (const Field& f : fields) {
        const engine::ComponentType* t = engine::TypeRegistry::Get().Find(f.type);
        ASSERT_NE(t, nullptr) << f.type;
        Component* c = t->create(*n);
        engine::LoadContext ctx;
        engine::Json values = engine::Json::parse(f.json);
        for (auto& [name, value] : values.items()) {
            const engine::FieldInfo* info = t->FindField(name);
            ASSERT_NE(info, nullptr) << f.type << "." << name;
            std::string err;
            EXPECT_TRUE(info->read(*c, value, ctx, err)) << f.type << "." << name << ": " << err;
        }
    }
    e.EndConstruction();
    auto* body = n->Find<Body>();
    EXPECT_EQ(body->mass, 2);
    EXPECT_EQ(body->drag, 10);
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->kinematic);
    auto* box = n->Find<BoxShape>();
    EXPECT_EQ(box->size, Vec2(20, 40));
    EXPECT_EQ(box->offset, Vec2(1, 2));
    EXPECT_TRUE(box->sensor);
    EXPECT_FALSE(box->Enabled());
    EXPECT_EQ(n->Find<CircleShape>()->friction, 0.5f);
    EXPECT_EQ(n->Find<CapsuleShape>()->height, 12);
}

TEST_F(Physics, DebugShapesOutlineEveryEnabledShape) {
    Node* a = e.CreateNode("box");
    a->SetLocalPosition({10, 0, 0});
    AddBox(a, {4, 2});
    Node* b = e.CreateNode("sensor");
    // With a body on this node, its shape must be marked onBody, unlike the first one.
    b->AddComponent<Body>();
    auto* cap = b->AddComponent<CapsuleShape>();
    cap->sensor = true;
    // On the same node but turned off, so it must be missing from the list of two.
    AddBox(b, {1, 1})->SetEnabled(false);
    std::vector<engine::DebugShape> seen;
    engine::Physics::ForEachDebugShape([&](const engine::DebugShape& d) { seen.push_back(d); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].sensor);
    EXPECT_FALSE(seen[0].onBody);
    // World corners, counterclockwise from the lower left: the node is at x = 10 and the box
    // reaches 2 to each side and 1 up and down.
    EXPECT_EQ(seen[0].outline, (std::vector<Vec2>{{8, -1}, {12, -1}, {12, 1}, {8, 1}}));
    EXPECT_TRUE(seen[1].sensor);
    EXPECT_TRUE(seen[1].onBody);
    EXPECT_EQ(seen[1].kind, engine::ShapeKind::Capsule);
    for (Vec2 p : seen[1].outline) {  // every point lies on the capsule's rim
        // The height above or below the straight part, 0 beside it. The capsule has its default
        // size: cap centres 0.5 from the middle and radius 0.5, so each rim point is 0.5 from that
        // inner line.
        float dy = std::max(0.0f, std::fabs(p.y) - 0.5f);
        EXPECT_NEAR(std::hypot(p.x, dy), 0.5f, 1e-4f);
    }
}
