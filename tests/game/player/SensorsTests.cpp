/*
 * Checks the sensors that tell fighters about ground, walls and opponents, and the follower that
 * copies a position. Each test lays out a few nodes, moves them by hand, runs a frame or two where
 * the sensor needs them, and reads the result from a flag, a position or the calls a Listener
 * wrote down. The layer names set in SetUp must exist before a test builds a mask from them.
 * Player death reaches the components as an event through the shared EventCenter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "game/Scripts/General/LogicRootFollow.h"
#include "game/Scripts/General/PhysicsCheck.h"
#include "game/Scripts/General/TargetDetect.h"
#include "game/Scripts/General/WallDetect.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Utility/Interfaces.h"
#include "support/GameTestEngine.h"

using namespace game;

namespace {

constexpr float kFrameDt = 1.0f / 120.0f;

// Writes down what a fighter is told.
class Listener : public engine::Component, public ITargetDetect, public IWallDetect {
public:
    // Kept in the order of arrival, since the tests compare whole sequences as well as the last
    // entry.
    std::vector<std::string> calls;
    void TargetDetected(engine::Node* n) override { calls.push_back("detected " + n->Name()); }
    void TargetLost(engine::Node* n) override { calls.push_back("lost " + n->Name()); }
    bool IsWallDetected() const override { return flag; }
    void SetWallDetected(bool v) override { flag = v; }
    void WallDetected(WallDir d) override { calls.push_back(d == WallDir::Left ? "left" : "right"); }
    void WallUnDetected() override { calls.push_back("none"); }
    // Holds what SetWallDetected last stored; changes to it are not written into calls.
    bool flag = false;
};

class Sensors : public testing::Test {
protected:
    void SetUp() override {
        // The captured log is shared by the whole process. Warnings left from an earlier test
        // would satisfy the text search or raise the count of logged leavings.
        engine::Log::ClearCaptured();
        engine::Layers::SetName(10, "Ground");
        engine::Layers::SetName(11, "Wall");
        // Without gravity, bodies stay at the height where a test puts them.
        engine::Physics::SetGravity({0, 0, 0});
    }
    // Makes a static obstacle: a shape on the given layer with no Body. The layer decides which
    // sensor masks can see it.
    engine::Node* Box(const std::string& name, engine::Vec3 at, engine::Vec2 size, int layer) {
        engine::Node* n = engine.CreateNode(name);
        n->SetLayer(layer);
        n->SetLocalPosition(at);
        n->AddComponent<engine::BoxShape>()->size = size;
        return n;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(kFrameDt);
    }
    GameTestEngine engine;
};

TEST_F(Sensors, TheGroundCircleIsOffsetInWorldUnitsWhateverTheScale) {
    Box("Ground", {0, -5, 0}, {100, 10}, 10);
    engine::Node* fighter = engine.CreateNode("Fighter");
    fighter->SetLocalPosition({0, 10, 0});
    fighter->SetLocalScale({-1, 3, 1});
    fighter->SetLocalRotation(90);
    auto* check = fighter->AddComponent<PhysicsCheck>();
    // The circle's centre must be (0, 10 - 10) = (0, 0), on the top edge of the ground, which
    // spans y from -10 to 0. Scaled by 3 the offset would end at -20, below the ground, and turned
    // by 90 degrees it would point sideways, so either mistake misses.
    check->offset = {0, -10, 0};
    check->radius = 0.5f;
    check->targetLayers = engine::Layers::Mask({"Ground"});
    bool grounded = false;
    check->CheckGround(grounded);
    EXPECT_TRUE(grounded);
    // Same circle, other mask: the flag still holds true from the first check, so CheckGround has
    // to write false and not just leave it alone.
    check->targetLayers = engine::Layers::Mask({"Wall"});
    check->CheckGround(grounded);
    EXPECT_FALSE(grounded);
}

TEST_F(Sensors, OnlyAnEnemysBoxColliderPairsTheFighters) {
    engine::Node* player = engine.CreateNode("Player");
    auto* playerSide = player->AddComponent<Listener>();
    player->AddComponent<engine::Body>();
    engine::Node* range = player->CreateChild("Range");
    auto* volume = range->AddComponent<engine::BoxShape>();
    // The range reaches 20 to each side of the player, so x = 5 lies inside and x = 200 far
    // outside.
    volume->size = {40, 20};
    volume->sensor = true;
    // The sensor sits on a child node, so it is given the player's node to report for.
    range->AddComponent<TargetDetect>()->player = player;

    // Builds an enemy that differs from the others in just its shape and its tag, so a missing
    // report can be traced to one of the two.
    auto enemy = [&](const std::string& name, float x, bool box, const char* tag) {
        engine::Node* e = engine.CreateNode(name);
        e->SetTag(tag);
        e->SetLocalPosition({x, 0, 0});
        auto* body = e->AddComponent<engine::Body>();
        body->kinematic = true;
        if (box)
            e->AddComponent<engine::BoxShape>()->size = {4, 10};
        else
            e->AddComponent<engine::CapsuleShape>()->radius = 2;
        return e->AddComponent<Listener>();
    };
    auto* boxed = enemy("Boxed", 200, true, "Enemy");
    auto* capsuled = enemy("Capsuled", 200, false, "Enemy");
    auto* untagged = enemy("Untagged", 200, true, "Untagged");
    // One frame with everybody outside makes the following move a true entry into the range.
    Frames(1);
    for (auto* l : {boxed, capsuled, untagged}) l->GetNode().SetLocalPosition({5, 0, 0});
    Frames(2);
    EXPECT_EQ(boxed->calls, std::vector<std::string>{"detected Player"});
    EXPECT_TRUE(capsuled->calls.empty());
    EXPECT_TRUE(untagged->calls.empty());
    // Exactly one entry also shows that the capsule and the untagged box were not reported to the
    // player.
    EXPECT_EQ(playerSide->calls, std::vector<std::string>{"detected Boxed"});
    boxed->GetNode().SetLocalPosition({200, 0, 0});
    Frames(2);
    EXPECT_EQ(boxed->calls.back(), "lost Player");
    EXPECT_EQ(playerSide->calls.back(), "lost Boxed");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "移除新敌人"));
}

// A minion pacing at the edge of the player's range leaves it again and again: each enemy's leaving
// is logged the first time only, while both fighters are told every time.
TEST_F(Sensors, AnEnemyLeavingTheRangeIsLoggedOnceHoweverOftenItLeaves) {
    engine::Node* player = engine.CreateNode("Player");
    player->AddComponent<Listener>();
    player->AddComponent<engine::Body>();
    engine::Node* range = player->CreateChild("Range");
    auto* volume = range->AddComponent<engine::BoxShape>();
    volume->size = {40, 20};
    volume->sensor = true;
    range->AddComponent<TargetDetect>()->player = player;
    // Lets the steps below name an enemy and reach its listener.
    std::map<std::string, Listener*> enemies;
    for (const char* name : {"A", "B"}) {
        engine::Node* e = engine.CreateNode(name);
        e->SetTag("Enemy");
        e->SetLocalPosition({200, 0, 0});
        e->AddComponent<engine::Body>()->kinematic = true;
        e->AddComponent<engine::BoxShape>()->size = {4, 10};
        enemies[name] = e->AddComponent<Listener>();
    }
    // Counts the warnings whose text matches exactly, among those captured since SetUp cleared the
    // log.
    auto logged = [] {
        return std::count_if(engine::Log::Captured().begin(), engine::Log::Captured().end(), [](auto& entry) {
            return entry.level == engine::LogLevel::Warning && entry.text == "移除新敌人";
        });
    };
    struct Step {
        const char* enemy;
        float x;  // 5 is inside the range, 200 outside
        // Running total expected after the step, not the number that the step adds.
        long logged;
    };
    // A's first leaving raises the total to 1 and its later ones do not. B's first makes it 2, and
    // A leaving once more keeps it at 2, so the memory is kept per enemy and not just for the last
    // one that left.
    const Step steps[] = {{"A", 5, 0},   {"A", 200, 1}, {"A", 5, 1},   {"A", 200, 1}, {"A", 5, 1},
                          {"A", 200, 1}, {"B", 5, 1},   {"B", 200, 2}, {"A", 5, 2},   {"A", 200, 2}};
    Frames(1);
    for (const Step& step : steps) {
        Listener* enemy = enemies[step.enemy];
        enemy->GetNode().SetLocalPosition({step.x, 0, 0});
        Frames(2);
        // The threshold of 100 merely separates the two positions in use, 5 and 200. This check
        // runs on every step, so the fighter must be told even when nothing is logged.
        EXPECT_EQ(enemy->calls.back(), step.x < 100 ? "detected Player" : "lost Player") << step.enemy;
        EXPECT_EQ(logged(), step.logged) << step.enemy << " to " << step.x;
    }
}

TEST_F(Sensors, WallsAreReportedOnChangeLeftFirstWithOneLossForBothSides) {
    engine::Node* fighter = engine.CreateNode("Fighter");
    auto* told = fighter->AddComponent<Listener>();
    auto* walls = fighter->AddComponent<WallDetect>();
    walls->father = fighter;
    walls->targetLayers = engine::Layers::Mask({"Wall"});
    // The offsets place the two circles at x = -10 and x = 10, the centres of the walls built
    // below, so both sides touch in the first frame.
    walls->leftWallOffset = {-10, 0, 0};
    walls->rightWallOffset = {10, 0, 0};
    walls->radius = 1;
    engine::Node* left = Box("LeftWall", {-10, 0, 0}, {2, 10}, 11);
    engine::Node* right = Box("RightWall", {10, 0, 0}, {2, 10}, 11);
    Frames(1);
    EXPECT_EQ(told->calls, (std::vector<std::string>{"left", "right"}));
    left->SetLocalPosition({-100, 0, 0});
    Frames(2);
    EXPECT_EQ(told->calls.back(), "none");  // although the right wall still touches
    // Three entries over all these frames mean that a wall which keeps touching is not reported
    // again.
    EXPECT_EQ(told->calls.size(), 3u);

    // After the death event, taking the right wall away as well must add no call, so the count
    // stays at 3.
    EventCenter::Instance().EventTrigger(Events::PlayerDeath);
    right->SetLocalPosition({100, 0, 0});
    Frames(2);
    EXPECT_EQ(told->calls.size(), 3u);
}

TEST_F(Sensors, TheFollowerCopiesOnlyThePositionAndStopsWhenThePlayerDies) {
    engine::Node* father = engine.CreateNode("Player");
    father->SetLocalPosition({3, 4, 0});
    // A mirrored father, as when a fighter faces the other way; the follower's own scale has to
    // stay 1.
    father->SetLocalScale({-1, 1, 1});
    engine::Node* root = engine.CreateNode("LogicRoot");
    root->AddComponent<LogicRootFollow>()->father = father;
    Frames(1);
    EXPECT_EQ(root->WorldPosition(), engine::Vec3(3, 4, 0));
    EXPECT_EQ(root->LocalScale().x, 1);
    father->SetLocalPosition({7, 4, 0});
    Frames(1);
    EXPECT_EQ(root->WorldPosition().x, 7);
    // From this event on the follower stays put: the father goes to x = 20 while the root must
    // remain at 7.
    EventCenter::Instance().EventTrigger(Events::PlayerDeath);
    father->SetLocalPosition({20, 4, 0});
    Frames(1);
    EXPECT_EQ(root->WorldPosition().x, 7);
}

}  // namespace
