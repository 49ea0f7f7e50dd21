// One software frame at 1280x720: 500 shape sprites, 8 point lights and 3 trails.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/Render.h"
#include "engine/render/Sprite.h"
#include "engine/render/Trail.h"

using namespace engine;

namespace {

void BuildScene(Engine& e, bool lit) {
    // The fixed seed gives every run the same layout. The lamps draw their random numbers after
    // the shapes, so the lit and unlit scenes hold the same 500 shapes.
    Random::Seed(7);
    Node* cam = e.CreateNode("Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 10;
    auto* back = e.CreateNode("Backdrop")->AddComponent<Sprite>();
    back->size = {40, 20};
    back->color = {0.35f, 0.25f, 0.3f, 1};
    back->sortingLayer = "BackGround";
    back->unlit = true;
    const SpriteShape shapes[] = {SpriteShape::Rectangle, SpriteShape::RoundedRectangle, SpriteShape::Circle,
                                  SpriteShape::Capsule};
    for (int i = 0; i < 500; ++i) {
        Node* n = e.CreateNode("Shape");
        n->SetLocalPosition({Random::Range(-17.0f, 17.0f), Random::Range(-9.0f, 9.0f), 0});
        n->SetLocalRotation(Random::Range(0.0f, 360.0f));
        auto* s = n->AddComponent<Sprite>();
        s->shape = shapes[i % 4];
        s->size = {Random::Range(0.3f, 1.5f), Random::Range(0.3f, 1.5f)};
        s->color = {Random::Value(), Random::Value(), Random::Value(), Random::Range(0.5f, 1.0f)};
        s->sortingLayer = "Character";
        // 7 and 4 share no factor, so each shape kind appears in every order, and the pairing
        // repeats after 28 sprites.
        s->orderInLayer = i % 7;
    }
    if (lit) {
        auto* g = e.CreateNode("Global")->AddComponent<Light2D>();
        g->type = LightType::Global;
        g->intensity = 0.3f;
        for (int i = 0; i < 8; ++i) {
            Node* n = e.CreateNode("Lamp");
            // The lamps stand 4 apart from x = -14 to 14, each with radius 4, so neighbouring
            // lights overlap where their heights are close.
            n->SetLocalPosition({-14.0f + i * 4.0f, Random::Range(-5.0f, 5.0f), 0});
            auto* l = n->AddComponent<Light2D>();
            l->radius = 4;
            l->color = {Random::Range(0.5f, 1.0f), Random::Range(0.5f, 1.0f), 0.6f, 1};
        }
    }
    for (int i = 0; i < 3; ++i) {
        Node* n = e.CreateNode("Blade");
        auto* t = n->AddComponent<Trail>();
        t->time = 0.3f;
        t->widthMultiplier = 0.4f;
        // The colour stays white while alpha falls from 0.9 at key 0 to nothing at key 1.
        t->colorGradient = Gradient({{0, {1, 1, 1, 1}}}, {{0, 0.9f}, {1, 0}});
        t->sortingLayer = "Effect";
    }
}

// Moves the trail nodes in circles so each trail has a full length of points.
void MoveBlades(Engine& e, float t) {
    int i = 0;
    for (Trail* tr : e.FindAll<Trail>()) {
        // At 6 radians a second a trail time of 0.3 s covers 1.8 radians of path. The offset of
        // 2.1 is about a third of a turn, which spreads the three blades round.
        float a = t * 6 + i * 2.1f;
        // The x radius grows with the index (4, 7, 10) while y stays at 4, so only the first path
        // is a true circle.
        tr->GetNode().SetLocalPosition({std::cos(a) * (4.0f + i * 3), std::sin(a) * 4.0f, 0});
        ++i;
    }
}

void RunScene(benchmark::State& state, bool lit) {
    Engine e;
    engine::InstallSystems(e);
    RenderOptions o;
    o.backend = RenderBackend::Software;
    o.width = 1280;
    o.height = 720;
    o.drawEveryFrame = false;
    auto* r = e.Install(engine::SystemSlot::Render, std::make_unique<RenderSystem>(o));
    std::string error;
    if (!r->Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BuildScene(e, lit);
    // Sixty frames are half a second, longer than the trails' 0.3 s, so the trails have reached
    // their full length before timing starts.
    for (int i = 0; i < 60; ++i) {
        MoveBlades(e, i / 120.0f);
        e.RunFrame(1.0f / 120.0f);
    }
    // Only DrawFrame is timed. The blades and the engine's frame stand still here, so each
    // iteration draws the same scene.
    for (auto _ : state) r->DrawFrame(false);
    state.counters["drawn"] = r->LastDrawnCount();
}

void BM_RenderSoftwareFrame(benchmark::State& state) {
    RunScene(state, true);
}
void BM_RenderSoftwareFrameUnlit(benchmark::State& state) {
    RunScene(state, false);
}

}  // namespace

BENCHMARK(BM_RenderSoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSoftwareFrameUnlit)->Unit(benchmark::kMillisecond);
