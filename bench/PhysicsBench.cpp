/*
 * Times two costs in the same crowded scene: a whole physics step, with velocities rewritten
 * before it, and a small circle query just under a fighter's feet. Each benchmark builds its own
 * Arena, then runs 240 steps (two seconds at 1/120) before its timed loop. Both call the physics
 * world's step directly instead of running engine frames. The step benchmark carries its step
 * count from the warm-up into the timed loop, so the sine that drives the fighters goes on without
 * a jump.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float kStepDt = 1.0f / 120.0f;

// 64 fighters on a floor between two walls, each with a solid box and four sensor volumes (256 in
// all) on child nodes, walking to and fro so that overlaps keep beginning and ending.
struct Arena {
    engine::Engine e;
    std::vector<engine::Body*> bodies;

    Arena() {
        engine::InstallSystems(e);
        engine::Physics::SetGravity({0, -300, 0});
        auto wall = [&](float x, float y, float w, float h) {
            engine::Node* n = e.CreateNode("wall");
            n->SetLocalPosition({x, y, 0});
            n->AddComponent<engine::BoxShape>()->size = {w, h};
        };
        wall(0, -5, 2000, 10);
        wall(-1000, 200, 10, 400);
        wall(1000, 200, 10, 400);
        for (int i = 0; i < 64; ++i) {
            engine::Node* n = e.CreateNode("fighter");
            // The last fighter starts at x = -900 + 63 * 28 = 864, inside the wall at 1000. The
            // lowest row is centred at y = 20 with a half height of 15, so it starts 5 above the
            // floor's top at 0.
            n->SetLocalPosition({-900 + static_cast<float>(i) * 28, 20 + static_cast<float>(i % 4) * 30, 0});
            auto* b = n->AddComponent<engine::Body>();
            n->AddComponent<engine::BoxShape>()->size = {12, 30};
            for (int k = 0; k < 4; ++k) {
                engine::Node* v = n->CreateChild("volume");
                v->SetLocalPosition({static_cast<float>(k) * 6 - 9, static_cast<float>(k) * 5, 0});
                engine::Shape* s;
                if (k % 3 == 0) {
                    auto* box = v->AddComponent<engine::BoxShape>();
                    box->size = {20, 10};
                    s = box;
                } else if (k % 3 == 1) {
                    auto* c = v->AddComponent<engine::CircleShape>();
                    c->radius = 8;
                    s = c;
                } else {
                    auto* c = v->AddComponent<engine::CapsuleShape>();
                    c->radius = 4;
                    c->height = 20;
                    s = c;
                }
                s->sensor = true;
            }
            bodies.push_back(b);
        }
    }

    void Drive(int step) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            // The current velocity is read first so that only x is replaced; y keeps what gravity
            // and contacts have given it.
            engine::Vec3 v = bodies[i]->Velocity();
            // Adding i puts neighbours out of phase, so they meet and part. One swing takes 2 * pi
            // / 0.02, about 314 steps.
            v.x = 150 * std::sin(static_cast<float>(step) * 0.02f + static_cast<float>(i));
            bodies[i]->SetVelocity(v);
        }
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Arena arena;
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(arena.e);
    int step = 0;
    for (; step < 240; ++step) {  // settle on the floor first
        arena.Drive(step);
        world.OnPhysicsWorldStep(kStepDt);
    }
    for (auto _ : state) {
        arena.Drive(step++);
        world.OnPhysicsWorldStep(kStepDt);
    }
    state.counters["overlaps"] = static_cast<double>(world.OverlapCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_PhysicsCheckCircle(benchmark::State& state) {
    Arena arena;
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(arena.e);
    for (int step = 0; step < 240; ++step) world.OnPhysicsWorldStep(kStepDt);
    uint32_t ground = 1u << 0;
    size_t i = 0;
    for (auto _ : state) {
        engine::Vec3 p = arena.bodies[i++ % arena.bodies.size()]->GetNode().WorldPosition();
        // The fighter's box ends 15 below its centre, so a circle of radius 2 centred 16 below
        // spans 14 to 18 below and crosses the floor's top when the fighter stands on it.
        benchmark::DoNotOptimize(engine::Physics::CheckCircle(p - engine::Vec3(0, 16, 0), 2, ground));
    }
}
BENCHMARK(BM_PhysicsCheckCircle)->Unit(benchmark::kMicrosecond);

}  // namespace
