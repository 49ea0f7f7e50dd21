// The cost of the motion and hit effects on the window renderer: a fight frame (a figure of 40
// blurred sprites on a lit backdrop, its speed lines, three wavering trails, sparks, ink, flashes
// and a break burst going off) with every effect switch on, against the same frame without them.
// The difference is the effects' share of a frame; it should stay under 1 ms.
//
//   xvfb-run -a ./build/dev/shaqi_bench --benchmark_filter=Effects
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/Sprite.h"
#include "engine/render/Trail.h"
#include "game/Game.h"
#include "game/Scripts/Effect/Bone.h"
#include "game/Scripts/Effect/HitEffects.h"
#include "game/Scripts/Effect/ImpulseEffect.h"
#include "game/Scripts/Effect/RibbonTrailEffect.h"
#include "game/Scripts/Effect/StickController.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"

using namespace engine;

namespace {

// What Step needs from a built scene. The field hits stays null when the effects are off, and Step
// relies on that to skip the blows and breaks.
struct Fight {
    Node* figure = nullptr;
    std::vector<Node*> limbs;
    game::HitEffects* hits = nullptr;
};

// Builds the same camera, lights, backdrop and 40 limbs for both variants, so that the timings
// differ by the effects alone.
Fight Build(Engine& e, bool effects) {
    Fight f;
    Node* cam = e.CreateNode("Camera");
    cam->SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 36;
    auto* back = e.CreateNode("Backdrop")->AddComponent<Sprite>();
    back->size = {140, 80};
    back->color = {0.35f, 0.25f, 0.3f, 1};
    back->sortingLayer = "BackGround";
    back->unlit = true;
    auto* g = e.CreateNode("Global")->AddComponent<Light2D>();
    g->type = LightType::Global;
    g->intensity = 0.5f;
    auto* lamp = e.CreateNode("Lamp")->AddComponent<Light2D>();
    lamp->radius = 30;
    auto blur = Materials::Register("Bench/Blur", "Sprites/Lit");
    // Both variants draw their limbs with this material; the plain one sets the blur to 0 instead
    // of using another material.
    blur->SetFloat("_BlurAmount", effects ? 0.006f : 0);
    // Components are added first and fields such as endCenter and the StickController's bones are
    // filled in afterwards, so the whole figure is put together before EndConstruction.
    e.BeginConstruction();
    f.figure = e.CreateNode("Figure");
    std::vector<game::Bone*> bones;
    for (int i = 0; i < 40; ++i) {
        Node* n = f.figure->CreateChild("Limb");
        // The positions come from the index, not from random numbers, so every run has the same
        // layout: limb 0 sits at (6, 0), and all stay within 6 across and 9 up or down.
        n->SetLocalPosition({std::cos(i * 0.7f) * 6, std::sin(i * 1.3f) * 9, 0});
        auto* s = n->AddComponent<Sprite>();
        s->shape = i % 2 ? SpriteShape::Capsule : SpriteShape::RoundedRectangle;
        s->size = {1.5f, 4};
        s->color = {0.1f, 0.1f, 0.12f, 1};
        s->sortingLayer = "Character";
        s->material = "Bench/Blur";
        f.limbs.push_back(n);
        // Only limbs 0 and 1 get a Bone, the same two that Step narrows to half width.
        if (effects && i < 2) {
            Node* end = n->CreateChild("End");
            end->SetLocalPosition({0, -14, 0});
            auto* b = n->AddComponent<game::Bone>();
            b->endCenter = end;
            b->endOffset = {0.9f, 0.9f, 0};
            bones.push_back(b);
        }
        if (i < 3) {
            Node* tip = n->CreateChild("Tip");
            auto* t = tip->AddComponent<Trail>();
            t->time = 0.2f;
            t->widthMultiplier = 1;
            t->colorGradient = Gradient({{0, {1, 1, 1, 1}}}, {{0, 0.8f}, {1, 0}});
            t->sortingLayer = "Effect";
            // The trail exists in both variants but is disabled in the plain one, which therefore
            // keeps the same node count here.
            t->SetEnabled(effects);
            if (effects) tip->AddComponent<game::RibbonTrailEffect>();
        }
    }
    if (effects) {
        auto* sticks = f.figure->AddComponent<game::StickController>();
        for (auto* b : bones) sticks->bones.push_back(b);
        f.hits = f.figure->CreateChild("HitEffects")->AddComponent<game::HitEffects>();
        Node* burst = e.CreateNode("Burst");
        auto* p = burst->AddComponent<ParticleEmitter>();
        p->burstCount = 60;
        p->startLifetime = {0.25f, 0.6f};
        p->startSpeed = {40, 110};
        p->startSize = {0.5f, 1.6f};
        p->particleShape = ParticleShape::Circle;
        p->sortingLayer = "Effect";
        burst->AddComponent<game::ImpulseEffect>();
    }
    e.EndConstruction();
    return f;
}

// A fast swing every frame; a blow lands every 12 frames and a guard breaks every 60.
void Step(Engine& e, Fight& f, int frame) {
    // Time follows from the frame number alone, so a given frame has the same pose in both
    // variants. Each limb is one radian of phase ahead of the one before, and swings up to 80
    // either way at a peak of 80 * 9 / 120 = 6 a frame.
    float t = frame / 120.0f;
    f.figure->SetLocalPosition({std::sin(t * 3) * 10, 0, 0});
    for (size_t i = 0; i < f.limbs.size(); ++i) {
        f.limbs[i]->SetLocalRotation(std::sin(t * 9 + float(i)) * 80);
        // The scale is written again before every RunFrame, so a change made to it during the last
        // frame does not carry over.
        f.limbs[i]->SetLocalScale({i < 2 ? 0.5f : 1.0f, 1, 1});
    }
    // The blow's direction alternates: frame 12 passes 1, frame 24 passes -1. The first flag of
    // ParryFlash is true on every third blow, such as frames 0 and 36.
    if (f.hits && frame % 12 == 0) {
        f.hits->HitLanded({4, 2, 0}, 25, frame % 24 ? 1 : -1, false);
        f.hits->ParryFlash({5, 3, 0}, frame % 36 == 0, false);
    }
    // The break goes out through the shared EventCenter rather than a pointer in Fight. Its angle
    // alternates too: 90 at frame 60, -90 at frame 120.
    if (f.hits && frame % 60 == 0)
        game::EventCenter::Instance().EventTrigger(game::Events::ShaQiBreakImpulse,
                                                   frame % 120 ? 90.0f : -90.0f);
    e.RunFrame(1.0f / 120.0f);
}

void RunFight(benchmark::State& state, bool effects) {
    // These switches are static and on for both variants; what sets the two apart is the flag
    // given to Build.
    game::SettingManager::openStickEffect = game::SettingManager::openBlurEffect =
        game::SettingManager::openTrailEffect = true;
    Engine e;
    RunOptions ro;
    ro.width = 1280;
    ro.height = 720;
    EngineParts parts;
    parts.platform = std::make_unique<Platform>(ro);
    // The raw pointers to the platform and renderer are taken before parts is moved into the
    // engine, which owns both from then on.
    Platform* platform = parts.platform.get();
    std::string error;
    bool window = platform->OpenWindow(error);
    RenderOptions o;
    // Without a window the run goes on with the software renderer, and the label set below tells
    // which one was timed, as the two figures are not comparable.
    o.backend = window ? RenderBackend::Window : RenderBackend::Software;
    o.width = 1280;
    o.height = 720;
    // Drawing is left to the explicit DrawFrame in the timed loop, so the warm-up frames are only
    // simulated.
    o.drawEveryFrame = false;
    parts.render = std::make_unique<RenderSystem>(o, platform);
    RenderSystem* r = parts.render.get();
    InstallSystems(e, std::move(parts));
    game::RegisterComponents(e);
    if (!r->Init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(window ? "window" : "software (no window here)");
    Fight f = Build(e, effects);
    int frame = 0;
    // One simulated second, frames 0 to 119, runs untimed so that trails and particles are already
    // under way. The timed loop carries on from frame 120 without a jump in the motion.
    for (; frame < 120; ++frame) Step(e, f, frame);
    for (auto _ : state) {
        Step(e, f, frame++);
        r->DrawFrame(true);
    }
    // This is the count from the last frame drawn, not an average over the run.
    state.counters["drawn"] = r->LastDrawnCount();
}

void BM_EffectsFightFrameAllSwitchesOn(benchmark::State& state) {
    RunFight(state, true);
}
void BM_EffectsFightFrameWithout(benchmark::State& state) {
    RunFight(state, false);
}

}  // namespace

BENCHMARK(BM_EffectsFightFrameAllSwitchesOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectsFightFrameWithout)->Unit(benchmark::kMillisecond);
