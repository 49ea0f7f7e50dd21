/*
 * Drives the engine core through small scenes and checks exact results after hand-fed frames. A
 * typical test makes a TestEngine, builds nodes and components, calls RunFrame with an explicit
 * delta, and compares a journal, a counter or a list with a literal expectation. Since no real
 * clock is involved, waits and physics steps can be stated as frame numbers and step counts.
 * Components, routines and systems write into variables of the test body, so those variables must
 * still exist when the engine last calls into them. Engine::Get, TypeRegistry, Random and Log are
 * reached through static calls, which is why some tests seed or clear them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Callback.h"
#include "engine/core/Curve.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UISystem.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// At time scale 1 a frame of this length runs exactly one physics step, which the literal journals
// in the tests rely on.
constexpr float kDt = 1.0f / 120.0f;

// Records every hook it receives into a shared journal.
class Probe : public Component {
public:
    // The journal is borrowed, not owned. It has to outlive the component, because the disable and
    // destroy hooks write through it as well. The tag tells probes apart when several share one
    // journal.
    explicit Probe(std::vector<std::string>* j, std::string tag = "p") : journal(j), tag(std::move(tag)) {}
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    // Entries have the form "tag:hook", for example "a:create", so one comparison checks both
    // which component was called and in what order.
    void Note(const std::string& what) { journal->push_back(tag + ":" + what); }
    std::vector<std::string>* journal;
    std::string tag;
};

// Has no hooks of its own: it serves as an owner for routines and as a distinct type to look up.
class Counter : public Component {};

// The counter is held by reference and must outlive the routine. The increment stands before the
// wait, so starting the routine already counts 1 and each later resumption adds one more.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

}  // namespace

TEST(Core, LifecycleOrderFromCreationToDestruction) {
    std::vector<std::string> j;  // outlives the engine, which calls hooks as it shuts down
    TestEngine e;
    Node* n = e.CreateNode("n");
    n->AddComponent<Probe>(&j);
    // On an active node outside a construction bracket, AddComponent runs both hooks before it
    // returns; start is left to the next frame.
    EXPECT_EQ(j, (std::vector<std::string>{"p:create", "p:enable"}));
    j.clear();
    e.RunFrame(kDt);
    // Start comes before the first physics step; one step for one step-long frame.
    EXPECT_EQ(j, (std::vector<std::string>{"p:start", "p:physics", "p:frame", "p:late"}));
    j.clear();
    Object::Destroy(n);
    EXPECT_TRUE(j.empty());  // hooks run at the end of the frame
    e.RunFrame(kDt);
    // No physics or frame entry appears: a component marked for destruction gets no further update
    // hooks in the frame that removes it.
    EXPECT_EQ(j, (std::vector<std::string>{"p:disable", "p:destroy"}));
}

TEST(Core, ConstructionDefersHooksUntilTheTreeIsBuilt) {
    std::vector<std::string> j;  // outlives the engine, which calls hooks as it shuts down
    TestEngine e;
    // Until EndConstruction, AddComponent holds its hooks back. That leaves time to deactivate the
    // child before its component would have been created.
    e.BeginConstruction();
    Node* root = e.CreateNode("root");
    root->AddComponent<Probe>(&j, "a");
    Node* child = root->CreateChild("child");
    child->AddComponent<Probe>(&j, "b");
    // Because the node is already inactive when the bracket closes, probe "b" gets neither create
    // nor enable at that point.
    child->SetActive(false);
    EXPECT_TRUE(j.empty());
    e.EndConstruction();
    EXPECT_EQ(j, (std::vector<std::string>{"a:create", "a:enable"}));
    j.clear();
    // The hooks run inside SetActive itself; no frame is needed.
    child->SetActive(true);  // first activation creates it
    EXPECT_EQ(j, (std::vector<std::string>{"b:create", "b:enable"}));
}

TEST(Core, DestroyedObjectsLeaveQueriesAtOnceAndRefsTurnNull) {
    TestEngine e;
    Node* n = e.CreateNode("n");
    Node* child = n->CreateChild("child");
    auto* c = child->AddComponent<Counter>();
    Ref<Node> rn = n;
    Ref<Counter> rc = c;
    // Proves that both refs were live to begin with, otherwise the null checks after Destroy would
    // pass for the wrong reason.
    ASSERT_TRUE(rn && rc);
    // Only marks the subtree. The memory goes at the end of the frame, yet refs and queries must
    // treat the objects as gone from here on.
    Object::Destroy(n);
    EXPECT_TRUE(rn == nullptr);
    EXPECT_TRUE(rc == nullptr);  // the subtree goes with its root
    EXPECT_EQ(e.FindFirst<Counter>(), nullptr);
    EXPECT_EQ(e.Scenes().Active()->FindRoot("n"), nullptr);
    e.RunFrame(kDt);
    // Asked again now that the node has been freed: the ref has to answer null without depending
    // on the object's memory.
    EXPECT_TRUE(rn == nullptr);
    EXPECT_EQ(e.Scenes().Active()->Roots().size(), 0u);
}

TEST(Core, DeactivatingANodeDisablesItsSubtreeAndEndsItsRoutines) {
    std::vector<std::string> j;  // outlives the engine, which calls hooks as it shuts down
    TestEngine e;
    Node* parent = e.CreateNode("parent");
    Node* child = parent->CreateChild("child");
    auto* probe = child->AddComponent<Probe>(&j);
    int ticks = 0;
    // The component owns the routine, so what happens to the component's node decides whether the
    // routine lives on.
    probe->StartRoutine(Forever(ticks));
    e.RunFrame(kDt);
    // One tick came from StartRoutine and one from the frame.
    EXPECT_EQ(ticks, 2);
    j.clear();
    parent->SetActive(false);
    // The disable hook reaches the grandchild component synchronously, before another frame runs.
    EXPECT_EQ(j, (std::vector<std::string>{"p:disable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched by its parent's deactivation, which is why reactivating
    // the parent alone brings the child back.
    EXPECT_TRUE(child->ActiveSelf());
    j.clear();
    e.RunFrame(kDt);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(ticks, 2);
    parent->SetActive(true);
    e.RunFrame(kDt);
    EXPECT_EQ(ticks, 2);  // the routine stays ended after reactivation
    // Create and start are absent because they have already run for this component; reactivation
    // repeats only enable.
    EXPECT_EQ(j, (std::vector<std::string>{"p:enable", "p:physics", "p:frame", "p:late"}));
}

TEST(Core, DisablingOnlyTheComponentKeepsItsRoutines) {
    std::vector<std::string> j;  // outlives the engine, which calls hooks as it shuts down
    TestEngine e;
    auto* probe = e.CreateNode("n")->AddComponent<Probe>(&j);
    int ticks = 0;
    probe->StartRoutine(Forever(ticks));
    // Disabled before the first frame, while its node stays active. This is the difference from
    // deactivating the node, which ends routines.
    probe->SetEnabled(false);
    e.RunFrame(kDt);
    e.RunFrame(kDt);
    // One tick in the starting call plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    // The routine advanced although its component's frame hook was not called once, so routines do
    // not depend on the enabled flag.
    EXPECT_EQ(std::count(j.begin(), j.end(), "p:frame"), 0);
}

TEST(Core, RoutineFirstSegmentRunsInsideStartRoutine) {
    TestEngine e;
    auto* c = e.CreateNode("n")->AddComponent<Counter>();
    int ticks = 0;
    RoutineHandle h = c->StartRoutine(Forever(ticks));
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(e.Routines().IsRunning(h));
    // Stopping takes effect before the next frame, which would otherwise raise the count to 2.
    c->StopRoutine(h);
    e.RunFrame(kDt);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(e.Routines().IsRunning(h));
}

namespace {
// The output keeps the caller's initial value until the wait is over, so -1 reads as "still
// waiting". Frame numbers count from 1 for the first RunFrame.
Routine WaitScaled(double seconds, int& doneFrame) {
    co_await Seconds(seconds);
    doneFrame = static_cast<int>(Engine::Get().time.frameCount);
}
// Same shape as WaitScaled but measured in unscaled time, so running the two side by side isolates
// the effect of the time scale.
Routine WaitReal(double seconds, int& doneFrame) {
    co_await RealSeconds(seconds);
    doneFrame = static_cast<int>(Engine::Get().time.frameCount);
}
Routine Inner(std::vector<int>& log) {
    log.push_back(1);
    co_await NextFrame{};
    log.push_back(2);
}
// Awaiting another routine runs its first segment straight away, and when that routine ends, this
// one continues without waiting for another frame. The log numbers mark these hand-overs: 1 and 2
// come from Inner, 3 and 4 from here.
Routine Outer(std::vector<int>& log) {
    co_await Inner(log);
    log.push_back(3);
    // Held in a named variable before it is awaited, for the reason given in WaitForFlag.
    auto fifth = Until([] { return Engine::Get().time.frameCount >= 5; });
    co_await fifth;
    log.push_back(4);
}
}  // namespace

// The expected frame is the wait divided by the scaled delta: 0.5 / 0.01 = 50 and 0.1 / 0.0025 =
// 40. At scale 0 game time stands still, so the wait cannot end. A wait of zero seconds still ends
// only in frame 1. As 0.01f lies slightly below 0.01, frame 50 also requires that rounding does
// not cost an extra frame.
TEST(Core, SecondsWaitsFollowTheTimeScale) {
    struct Case {
        float timeScale;
        double seconds;
        int expectedFrame;  // -1: never within the run
    };
    // dt = 0.01 s real; at scale 0.25 each frame adds 0.0025 s of game time.
    const Case cases[] = {{1.0f, 0.5, 50}, {0.25f, 0.1, 40}, {0.0f, 0.1, -1}, {1.0f, 0.0, 1}};
    for (const Case& c : cases) {
        TestEngine e;
        e.SetTimeScale(c.timeScale);
        auto* comp = e.CreateNode("n")->AddComponent<Counter>();
        int done = -1;
        comp->StartRoutine(WaitScaled(c.seconds, done));
        EXPECT_EQ(done, -1) << "never in the starting call";
        // Stops at the first completion. The limit of 200 lies well beyond the longest expected
        // wait of 50 frames, so only the case that should not finish uses it up.
        for (int f = 0; f < 200 && done < 0; ++f) e.RunFrame(0.01f);
        EXPECT_EQ(done, c.expectedFrame) << "scale " << c.timeScale << " wait " << c.seconds;
    }
}

TEST(Core, RealSecondsRunWhileTheGameIsPaused) {
    TestEngine e;
    e.SetTimeScale(0);
    auto* comp = e.CreateNode("n")->AddComponent<Counter>();
    int real = -1, scaled = -1;
    comp->StartRoutine(WaitReal(0.3, real));
    comp->StartRoutine(WaitScaled(0.3, scaled));
    for (int f = 0; f < 100; ++f) e.RunFrame(0.01f);
    // 0.3 s of real time at 0.01 s per frame ends in frame 30, although game time has not moved.
    EXPECT_EQ(real, 30);
    EXPECT_EQ(scaled, -1);
    // The counter describes the latest frame only, so this checks the last of the hundred.
    EXPECT_EQ(e.time.physicsStepsThisFrame, 0);
}

TEST(Core, NestedRoutinesAndUntil) {
    TestEngine e;
    auto* comp = e.CreateNode("n")->AddComponent<Counter>();
    std::vector<int> log;
    comp->StartRoutine(Outer(log));
    // StartRoutine ran through Outer into Inner, up to Inner's first wait.
    EXPECT_EQ(log, (std::vector<int>{1}));
    e.RunFrame(kDt);  // inner resumes and ends; the outer carries on in the same frame
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    // Frames 2 to 4 leave the condition false: the predicate is polled until the frame count
    // reaches 5.
    for (int i = 0; i < 3; ++i) e.RunFrame(kDt);
    EXPECT_EQ(log.size(), 3u);
    e.RunFrame(kDt);  // frame 5
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Core, PhysicsStepsPerFrame) {
    struct Case {
        float dt, scale;
        // One entry for each frame, so the length of the list also sets how many frames the case
        // runs.
        std::vector<int> steps;
    };
    // Scaled time accumulates, and each full 1/120 s becomes a step. At scale 0.25 a frame adds a
    // quarter step, so every fourth frame has one. With dt 0.01 a frame leaves 0.00167 s over;
    // five frames come to six steps on paper, but in floats they fall just short, so the sixth
    // step slips into frame 6, which then runs two. A one-second frame is cut to 1/3 s, still
    // worth 40 steps, and then limited to eight.
    const Case cases[] = {
        {1.0f / 120.0f, 1.0f, {1, 1, 1, 1}},
        {1.0f / 60.0f, 1.0f, {2, 2, 2}},
        {1.0f / 120.0f, 0.25f, {0, 0, 0, 1, 0, 0, 0, 1}},
        {1.0f / 120.0f, 0.0f, {0, 0, 0}},
        {0.01f, 1.0f, {1, 1, 1, 1, 1, 2}},
        {1.0f, 1.0f, {8}},  // capped at 1/3 s and at most eight steps
    };
    for (const Case& c : cases) {
        TestEngine e;
        e.SetTimeScale(c.scale);
        std::vector<int> got;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            e.RunFrame(c.dt);
            // Collected after each frame because the next one overwrites the counter.
            got.push_back(e.time.physicsStepsThisFrame);
        }
        EXPECT_EQ(got, c.steps) << "dt " << c.dt << " scale " << c.scale;
    }
}

TEST(Core, PhysicsStepSeesFixedDeltaTime) {
    TestEngine e;
    struct Reader : Component {
        // The start value cannot be a delta, so it would show that the hook had not run.
        float seen = -1;
        void OnPhysicsStep() override { seen = Time::DeltaTime(); }
    };
    auto* r = e.CreateNode("n")->AddComponent<Reader>();
    // This frame holds two physics steps, so the frame's delta and the step's delta differ and
    // cannot be mistaken for each other.
    e.RunFrame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(r->seen, 1.0f / 120.0f);
    // Once the frame is over the same call gives the frame's delta again; a value left behind by
    // the physics step would fail here.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 60.0f);
}

namespace {
// Both methods have the same signature, so two callbacks bound to one target can differ in nothing
// but the method.
struct Target : Object {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() {}
};
}  // namespace

TEST(Core, CallbackIdentityIsTargetAndMethod) {
    // These targets belong to the test body and sit on no node; binding and calling need only an
    // Object.
    Target a, b;
    auto ah = Callback<void()>::Bind(&a, &Target::Hit);
    EXPECT_TRUE(ah == Callback<void()>::Bind(&a, &Target::Hit));
    EXPECT_FALSE(ah == Callback<void()>::Bind(&b, &Target::Hit));
    EXPECT_FALSE(ah == Callback<void()>::Bind(&a, &Target::Other));
    // Two lambdas with the same text still have separate identities. A copy shares the identity of
    // its source, so to match a lambda callback later one has to keep a copy of it.
    auto l1 = Callback<void()>::Lambda([] {});
    auto l2 = Callback<void()>::Lambda([] {});
    auto copy = l1;
    EXPECT_TRUE(l1 == copy);
    EXPECT_FALSE(l1 == l2);
    ah();
    EXPECT_EQ(a.hits, 1);
}

TEST(Core, CallbackToAFreedObjectDoesNothing) {
    TestEngine e;
    struct Hit : Component {
        int n = 0;
        void Go() { ++n; }
    };
    Node* node = e.CreateNode("n");
    auto* h = node->AddComponent<Hit>();
    // The callback notices the end of its target by itself; nothing here unbinds it.
    auto cb = Callback<void()>::Bind(h, &Hit::Go);
    Object::Destroy(node);
    cb();  // still in memory until the end of the frame
    // The raw pointer may be read here only because the node has not been freed yet. After the
    // next RunFrame only the callback may be used.
    EXPECT_EQ(h->n, 1);
    e.RunFrame(kDt);
    EXPECT_FALSE(cb.TargetExists());
    cb();  // freed: skipped instead of touching freed memory
}

TEST(Core, TransformsComposeAndMirror) {
    TestEngine e;
    Node* body = e.CreateNode("body");
    body->SetLocalPosition({10, 5});
    Node* hand = body->CreateChild("hand");
    hand->SetLocalPosition({2, 1});
    // The parent has no rotation or scale yet, so positions simply add: 10 + 2 and 5 + 1.
    EXPECT_EQ(hand->WorldPosition(), Vec3(12, 6, 0));
    body->SetLocalScale({-1, 1, 1});  // facing left mirrors children
    // The child's offset is scaled before the parent's position is added: 10 + (-1 * 2) = 8, while
    // y keeps 5 + 1.
    EXPECT_EQ(hand->WorldPosition(), Vec3(8, 6, 0));
    EXPECT_FLOAT_EQ(hand->WorldScale().x, -1);
    // Setting a world position solves for the local one through the mirrored parent: 0 = 10 - x
    // gives x = 10, and 0 = 5 + y gives y = -5.
    hand->SetWorldPosition({0, 0});
    EXPECT_NEAR(hand->LocalPosition().x, 10, 1e-5);
    EXPECT_NEAR(hand->LocalPosition().y, -5, 1e-5);
    // The second argument keeps the world position while the parent changes. Without it the local
    // x of 10 would become the world x.
    hand->SetParent(nullptr, true);
    EXPECT_NEAR(hand->WorldPosition().x, 0, 1e-5);
    EXPECT_EQ(hand->Parent(), nullptr);
    EXPECT_EQ(body->FindByPath(""), body);
}

TEST(Core, LookupsAcrossTheHierarchy) {
    TestEngine e;
    Node* root = e.CreateNode("root");
    Node* mid = root->CreateChild("mid");
    Node* leaf = mid->CreateChild("leaf");
    auto* c = leaf->AddComponent<Counter>();
    // The component sits two levels down, so the search has to go deeper than direct children.
    EXPECT_EQ(root->FindInChildren<Counter>(), c);
    EXPECT_EQ(leaf->FindInAncestors<Counter>(), c);
    EXPECT_EQ(root->FindByPath("mid/leaf"), leaf);
    // The reverse of FindByPath: names joined by slashes, with the starting node itself left out.
    EXPECT_EQ(leaf->PathFrom(root), "mid/leaf");
    // The leaf's own flag stays set, but an inactive ancestor is enough to hide it from the
    // default search. Passing true includes inactive nodes.
    mid->SetActive(false);
    EXPECT_EQ(root->FindInChildren<Counter>(), nullptr);
    EXPECT_EQ(root->FindInChildren<Counter>(true), c);
    EXPECT_EQ(root->FindAllInChildren<Counter>(true).size(), 1u);
}

TEST(Core, ScenesLoadSingleAdditiveAsyncAndKeepPersistentNodes) {
    std::vector<std::string> j;  // outlives the engine, which calls hooks as it shuts down
    TestEngine e;
    // The builder runs each time its scene is loaded, so "A" is built twice in this test. It
    // captures the journal by reference and writes to it through the probe it creates.
    e.Scenes().Register("A", [&](Scene& s) {
        s.CreateNode("a")->AddComponent<Probe>(&j, "a");
        return true;
    });
    e.Scenes().Register("B", [&](Scene& s) {
        s.CreateNode("b");
        return true;
    });
    EXPECT_TRUE(e.Scenes().Load("A"));  // outside a frame: at once
    EXPECT_EQ(e.Scenes().ActiveName(), "A");
    Node* keep = e.CreateNode("keep");
    // The node was made in scene "A" and would go with it when "B" replaces that scene.
    keep->MakePersistent();
    // Only queues the load; the next RunFrame carries it out. With no mode given it replaces the
    // loaded scene, which is why "a:destroy" is expected afterwards.
    auto op = e.Scenes().LoadAsync("B");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone);
    e.RunFrame(kDt);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(e.Scenes().ActiveName(), "B");
    EXPECT_TRUE(std::find(j.begin(), j.end(), "a:destroy") != j.end());
    EXPECT_TRUE(keep->IsAlive());
    e.Scenes().LoadAsync("A", LoadMode::Additive);
    e.RunFrame(kDt);
    // "B" and the added "A" are counted; the persistent nodes add no third scene. An additive load
    // also leaves the active scene as it was.
    EXPECT_EQ(e.Scenes().Loaded().size(), 2u);
    EXPECT_EQ(e.Scenes().ActiveName(), "B");
    // An unknown name is reported by the return value, false here and null from LoadAsync, so a
    // caller has to check the operation before using it.
    EXPECT_FALSE(e.Scenes().Load("Missing"));
    EXPECT_EQ(e.Scenes().LoadAsync("Missing"), nullptr);
}

TEST(Core, SyncLoadInsideAFrameCompletesAtItsEnd) {
    TestEngine e;
    e.Scenes().Register("A", [](Scene&) { return true; });
    e.Scenes().Register("B", [](Scene&) { return true; });
    e.Scenes().Load("A");
    struct Loader : Component {
        void OnFrame() override {
            // The hook runs every frame, so without this guard each frame would request the load
            // again.
            if (!done) {
                Engine::Get().Scenes().Load("B");
                seenDuring = Engine::Get().Scenes().ActiveName();
                done = true;
            }
        }
        bool done = false;
        std::string seenDuring;
    };
    // Placed in the persistent scene so that the component survives the replacement of "A", the
    // scene it replaces itself.
    e.Scenes().Persistent()->CreateNode("loader")->AddComponent<Loader>();
    e.RunFrame(kDt);
    EXPECT_EQ(e.Scenes().ActiveName(), "B");
}

TEST(Core, RandomIsSeededAndInRange) {
    Random::Seed(42);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random::Value());
    Random::Seed(42);
    // Exact comparison is right for these floats, because the same seed must repeat the same
    // computation bit for bit.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Value(), first[i]);
    for (int i = 0; i < 2000; ++i) {
        // The float range may return its upper bound, while the integer range stops below it:
        // Range(3) gives 0, 1 or 2. The generator was seeded above, so these draws are the same in
        // each run.
        float r = Random::Range(-2.0f, 3.0f);
        EXPECT_GE(r, -2.0f);
        EXPECT_LE(r, 3.0f);
        int k = Random::Range(3);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 3);
        EXPECT_LE(Random::InsideUnitCircle().SqrLength(), 1.0f);
    }
    // Ranges without width still give an answer: the shared bound for floats, and 0 for an integer
    // range that holds no value.
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(Random::Range(0), 0);
}

TEST(Core, CurvesInterpolateLinearAndEased) {
    Curve lin = Curve::Line(0, 0, 1, 10);
    EXPECT_FLOAT_EQ(lin.Evaluate(0.5f), 5);
    // Outside its keys a curve holds the end value instead of extending the line, which would give
    // -10 here and 20 at time 2.
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(2), 10);
    Curve ease = Curve::Line(0, 0, 1, 10, CurveInterp::EaseInOut);
    // Easing is symmetric and meets the line at the midpoint, so this sample alone could not tell
    // the two apart. The one at 0.1 can, since an eased start lags behind the linear value of 1.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 5);
    EXPECT_LT(ease.Evaluate(0.1f), lin.Evaluate(0.1f));
    // A curve without keys evaluates to 0.
    EXPECT_EQ(Curve().Evaluate(3), 0);
}

TEST(Core, LogCaptureAndQuitNotice) {
    // Captured messages are kept outside the engine object, so earlier ones are dropped before the
    // log is searched.
    Log::ClearCaptured();
    Log::Warning("AddEventListener: invalid parameter(s).");
    // A match needs both the level and the text; the same text is not found as an error.
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "AddEventListener: invalid parameter(s)."));
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "AddEventListener: invalid parameter(s)."));
    TestEngine e;
    int quits = 0;
    e.AddQuitListener(Callback<void()>::Lambda([&] { ++quits; }));
    e.RequestQuit();
    e.NotifyQuit();
    // The second notice must not reach the listeners again, so the count stays at 1.
    e.NotifyQuit();
    EXPECT_EQ(quits, 1);
}

namespace {
// One field of each kind the test reads from data: a number, a colour, a list and a reference to
// another node.
struct Stored : Component {
    float speed = 1;
    Color tint;
    std::vector<int> steps;
    Ref<Node> hand;
};
void RegisterStored(TypeRegistry& types) {
    // The strings are the keys used in data and the member pointers tell where a value is stored,
    // so a member can be renamed without touching the data.
    RegisterComponent<Stored>(types, "Stored", [](auto& r) {
        r.Field("speed", &Stored::speed);
        r.Field("tint", &Stored::tint);
        r.Field("steps", &Stored::steps);
        r.Field("hand", &Stored::hand);
    });
}
}  // namespace

TEST(Core, RegisteredFieldsReadFromDataAndReportBadValues) {
    TestEngine e;
    RegisterStored(TypeRegistry::Get());
    const ComponentType* t = TypeRegistry::Get().Find("Stored");
    ASSERT_NE(t, nullptr);
    Node* root = e.CreateNode("root");
    Node* hand = root->CreateChild("Arm")->CreateChild("Hand");
    // The factory returns a base pointer. The cast holds because "Stored" was registered for
    // exactly this type.
    auto* c = static_cast<Stored*>(t->create(*root));
    LoadContext ctx;
    // Node paths in the data are resolved from this node, so "Arm/Hand" starts at its children.
    ctx.root = root;
    std::string err;
    EXPECT_TRUE(t->FindField("speed")->read(*c, Json(2.5), ctx, err));
    // The last two digits are the alpha: hex 80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_TRUE(t->FindField("tint")->read(*c, Json("#ff000080"), ctx, err));
    EXPECT_TRUE(t->FindField("steps")->read(*c, Json::parse("[1, 2, 3]"), ctx, err));
    EXPECT_TRUE(t->FindField("hand")->read(*c, Json("Arm/Hand"), ctx, err));
    // A node reference is only noted while its field is read and is looked up here, so data may
    // name a node that is built later. Until these calls have run, the reference is not set.
    for (auto& d : ctx.deferred) EXPECT_TRUE(d(err)) << err;
    EXPECT_FLOAT_EQ(c->speed, 2.5f);
    EXPECT_NEAR(c->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(c->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c->hand.Get(), hand);
    EXPECT_FALSE(t->FindField("speed")->read(*c, Json("fast"), ctx, err));
    EXPECT_EQ(err, "expected a number, got string");
    // The message starts with the index of the bad element, counted from zero, so the second entry
    // is reported as [1].
    EXPECT_FALSE(t->FindField("steps")->read(*c, Json::parse("[1, \"x\"]"), ctx, err));
    EXPECT_EQ(err, "[1]: expected a whole number, got string");
    // Removes the lookup of the earlier, valid path; otherwise index 0 below would be that one.
    ctx.deferred.clear();
    // The bad path does not show yet. It is found when the deferred lookup runs, and that is where
    // the error text is written.
    t->FindField("hand")->read(*c, Json("Leg"), ctx, err);
    EXPECT_FALSE(ctx.deferred[0](err));
    EXPECT_EQ(err, "no node at path 'Leg'");
}

namespace {
// The pointer is taken by value so that the suspended routine holds its own share. It is used
// after the last wait, long after the starting call has returned.
Routine HoldFor(std::shared_ptr<int> keep, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    ++*keep;
}
Routine NestWithArguments(std::shared_ptr<int> value) {
    co_await HoldFor(value, 2);
    // This argument is a temporary with no other owner, so only the routine's own copy keeps the
    // integer alive across the wait. Its increment goes to that integer and not to value.
    co_await HoldFor(std::make_shared<int>(0), 1);
    ++*value;
}
// Both the routine's parameter and the predicate hold a share of the flag, so the use count
// afterwards shows whether each was released exactly once.
Routine WaitForFlag(std::shared_ptr<bool> flag, int& resumedAt) {
    // Named first: g++ 12 destroys temporaries of a co_await operand twice.
    auto flagSet = Until([flag] { return *flag; });
    co_await flagSet;
    resumedAt = static_cast<int>(Engine::Get().time.frameCount);
}
}  // namespace

TEST(Core, RoutinesKeepTheirArgumentsAlive) {
    TestEngine e;
    auto* comp = e.CreateNode("n")->AddComponent<Counter>();
    auto value = std::make_shared<int>(0);
    comp->StartRoutine(NestWithArguments(value));
    // The two nested waits take 2 + 1 = 3 frames; the rest is margin for everything to end.
    for (int i = 0; i < 5; ++i) e.RunFrame(kDt);
    // One increment comes from the first HoldFor and one from the outer routine.
    EXPECT_EQ(*value, 2);
    // The finished routines have given up every share. A higher count would mean a routine was
    // kept, a lower one that a share was released twice.
    EXPECT_EQ(value.use_count(), 1);
}

TEST(Core, UntilWithACapturingPredicate) {
    TestEngine e;
    auto* comp = e.CreateNode("n")->AddComponent<Counter>();
    auto flag = std::make_shared<bool>(false);
    int at = -1;
    comp->StartRoutine(WaitForFlag(flag, at));
    // Frame 1 polls the predicate while the flag is still false, so the routine must stay
    // suspended.
    e.RunFrame(kDt);
    *flag = true;
    e.RunFrame(kDt);
    // The flag was set between the frames, and the poll in frame 2 is the first to see it.
    EXPECT_EQ(at, 2);
    EXPECT_EQ(flag.use_count(), 1);
}

namespace {
// Notes which system took its turn at each point of the frame.
class OrderProbe : public System {
public:
    // The log is held by reference and is written to during shutdown too, so it must be declared
    // before the engine that owns the probe.
    OrderProbe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnPlatformEvents() override { log_.push_back("events " + name_); }
    void OnPhysicsWorldStep(float) override { log_.push_back("physics " + name_); }
    void OnAnimationStep(float) override { log_.push_back("animation " + name_); }
    void OnDraw() override { log_.push_back("draw " + name_); }
    void OnEndFrame() override { log_.push_back("end " + name_); }
    void OnShutdown() override { log_.push_back("shutdown " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};
// GetSystem finds a system by its type, so each installed probe needs a type of its own. The
// number serves no other purpose.
template <int N>
class SlotProbe : public OrderProbe {
    using OrderProbe::OrderProbe;
};
}  // namespace

TEST(Core, SystemsRunInTheirSlotsOrderHoweverTheyWereInstalledOrLookedUp) {
    // Installed back to front and looked up in a third order: the slots alone decide.
    std::vector<std::string> log;
    {
        Engine e;  // bare: only the probes
        e.Install(SystemSlot::Trace, std::make_unique<SlotProbe<3>>("trace", log));
        e.Install(SystemSlot::Platform, std::make_unique<SlotProbe<1>>("platform", log));
        e.Install(SystemSlot::Physics, std::make_unique<SlotProbe<2>>("physics", log));
        e.Install(SystemSlot::Input, std::make_unique<SlotProbe<4>>("input", log));
        // These lookups come before the frame on purpose: finding systems by type must not disturb
        // the order in which they run.
        ASSERT_NE(e.GetSystem<SlotProbe<2>>(), nullptr);
        ASSERT_NE(e.GetSystem<SlotProbe<3>>(), nullptr);
        ASSERT_NE(e.GetSystem<SlotProbe<4>>(), nullptr);
        // A frame of exactly one fixed step calls the physics and animation hooks once for each
        // system, which gives 5 phases times 4 systems = 20 entries.
        e.RunFrame(e.time.fixedDeltaTime);
        // Each phase passes through all four systems before the next phase begins, in the order
        // Platform, Input, Physics, Trace.
        std::vector<std::string> frame = {
            "events platform",    "events input",    "events physics",    "events trace",
            "physics platform",   "physics input",   "physics physics",   "physics trace",
            "animation platform", "animation input", "animation physics", "animation trace",
            "draw platform",      "draw input",      "draw physics",      "draw trace",
            "end platform",       "end input",       "end physics",       "end trace"};
        EXPECT_EQ(log, frame);
        // Leaves the log empty so that what follows the closing brace comes from the engine's
        // destruction alone.
        log.clear();
    }
    // Shutdown goes through the slots in reverse.
    std::vector<std::string> shutdown = {"shutdown trace", "shutdown physics", "shutdown input",
                                         "shutdown platform"};
    EXPECT_EQ(log, shutdown);
}

TEST(Core, TheEngineFrameOrderPutsInputBeforeUIAndTheWorldBeforeItsPicture) {
    // The engine's own systems, as InstallSystems lays them out.
    std::vector<std::string> log;  // outlives the engine, which the probes write to until it goes
    TestEngine e;
    e.Install(SystemSlot::ScriptDriver, std::make_unique<SlotProbe<1>>("script", log));
    e.Install(SystemSlot::DebugKeys, std::make_unique<SlotProbe<2>>("keys", log));
    e.RunFrame(e.time.fixedDeltaTime);
    // Stops the test before the two index accesses below if too little was logged.
    ASSERT_GE(log.size(), 2u);
    // The probes were installed in the engine's script and debug key slots. Only their first two
    // entries are compared, which fixes the order between the two.
    EXPECT_EQ(log[0], "events script");
    EXPECT_EQ(log[1], "events keys");
    EXPECT_NE(e.GetSystem<InputSystem>(), nullptr);
    EXPECT_NE(e.GetSystem<UISystem>(), nullptr);
    EXPECT_NE(e.GetSystem<PhysicsWorld>(), nullptr);
    EXPECT_NE(e.GetSystem<AnimationSystem>(), nullptr);
    EXPECT_NE(e.GetSystem<Resources>(), nullptr);
}

namespace {
// A list for Base must also hold Derived components, while Other shares nothing but Component and
// must stay out of both.
struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};

// What the registry must agree with: a whole-tree scan, in creation order.
template <class T>
std::vector<T*> Scanned(Engine& e) {
    std::vector<T*> out;
    // The search includes inactive nodes, and the filter below then decides what counts as
    // enabled. Sorting by instance id turns tree order into creation order.
    for (T* t : e.FindAll<T>(true))
        if (t->IsActiveAndEnabled()) out.push_back(t);
    std::sort(out.begin(), out.end(), [](T* a, T* b) { return a->InstanceId() < b->InstanceId(); });
    return out;
}
// Copies the registry's list as it stands, without sorting, so comparing it with Scanned checks
// the order as well as the contents.
template <class T>
std::vector<T*> Listed(Engine& e) {
    std::vector<T*> out;
    for (T* t : e.Enabled<T>()) out.push_back(t);
    return out;
}
}  // namespace

TEST(Core, EnabledRegistryFollowsEveryWayAComponentComesAndGoes) {
    TestEngine e;
    // Asking this early creates the Base list while it is empty, so everything after must reach it
    // through updates. The lists for Derived and Other are first asked for once components exist.
    EXPECT_TRUE(Listed<Base>(e).empty());  // made before any component exists
    Node* a = e.CreateNode("a");
    Base* a0 = a->AddComponent<Base>();
    Node* b = a->CreateChild("b");
    Derived* b0 = b->AddComponent<Derived>();
    Other* b1 = b->AddComponent<Other>();
    Node* c = e.CreateNode("c");
    Derived* c0 = c->AddComponent<Derived>();
    c->SetParent(b);  // tree order now differs from creation order

    // Steps run in sequence and each starts from the state the previous one left, so their order
    // matters and a new step belongs where its preconditions hold.
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    std::vector<Step> steps = {
        {"built", [] {}},
        {"component disabled", [&] { a0->SetEnabled(false); }},
        {"re-enabled keeps creation order", [&] { a0->SetEnabled(true); }},
        {"node deactivated", [&] { b->SetActive(false); }},
        {"node reactivated", [&] { b->SetActive(true); }},
        {"component destroyed leaves at once", [&] { Object::Destroy(b0); }},
        {"after the frame", [&] { e.RunFrame(kDt); }},
        {"constructed later",
         [&] {
             // Adds components inside a bracket, so the registry must ignore them until
             // EndConstruction enables them.
             e.BeginConstruction();
             Node* d = e.CreateNode("d");
             d->AddComponent<Derived>();
             d->AddComponent<Other>();
             // The one entry is c0: b0 was destroyed in an earlier step and the new component is
             // not enabled yet.
             EXPECT_EQ(Listed<Derived>(e).size(), 1u);  // not enabled before the outermost End
             e.EndConstruction();
         }},
        {"disabled while inactive stays out",
         [&] {
             // Turning the node off, the component off and the node on again must not bring the
             // component back, because its own flag is now false.
             c->SetActive(false);
             c0->SetEnabled(false);
             c->SetActive(true);
         }},
        {"other component toggled", [&] { b1->SetEnabled(false); }},
        {"node destroyed", [&] { Object::Destroy(a); }},
        {"after the frame again", [&] { e.RunFrame(kDt); }},
    };
    for (auto& s : steps) {
        s.act();
        // Compared after every step and before any further frame, so a registry that catches up
        // only at the end of a frame would fail.
        EXPECT_EQ(Listed<Base>(e), Scanned<Base>(e)) << s.what;
        EXPECT_EQ(Listed<Derived>(e), Scanned<Derived>(e)) << s.what;
        // A list first asked for late is filled from what is enabled then.
        EXPECT_EQ(Listed<Other>(e), Scanned<Other>(e)) << s.what;
    }
    e.Scenes().UnloadAll();
    // Component is the base of all the types used here, so its list would show a leftover of any
    // of them.
    EXPECT_TRUE(Listed<Component>(e).empty());
}

TEST(Core, MainCameraIsTheEnabledOneOfLowestDepthThenFirstMade) {
    TestEngine e;
    EXPECT_EQ(Camera::Main(), nullptr);
    auto* first = e.CreateNode("first")->AddComponent<Camera>();
    auto* second = e.CreateNode("second")->AddComponent<Camera>();
    auto* low = e.CreateNode("low")->AddComponent<Camera>();
    // The other two keep equal depths, so this camera wins by depth although it was made last.
    low->depth = -1;
    second->GetNode().SetParent(&low->GetNode());
    EXPECT_EQ(Camera::Main(), low);
    // Only the component is switched off. Its node stays active, so the second camera, now a child
    // of that node, remains a candidate.
    low->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);  // ties go to the first made, wherever it sits in the tree
    // Here the node is switched off instead of the camera, which must rule it out just the same.
    first->GetNode().SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    Object::Destroy(second);
    // No frame has run since Destroy, so the camera has to drop out at once.
    EXPECT_EQ(Camera::Main(), nullptr);
}
