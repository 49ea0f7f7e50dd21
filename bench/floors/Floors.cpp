// The floors the game's figures are held against: what SDL and Box2D need for the same work with
// nothing of the engine in between. bench/run.sh prints each game figure next to its floor.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/Spawn.h"

namespace {

constexpr float kPi = 3.14159265f;

// Owns the window and its renderer. Open may stop halfway, and the destructor then frees what was
// made. Whatever uses the renderer must be destroyed before this.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    bool Open(int w, int h, std::string& error) {
        if (!bench::HaveDisplay()) {
            error = bench::kNoDisplay;
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        // The renderer also stays null when the window could not be made, so this one check covers
        // both failures.
        if (!renderer) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }
    ~GlWindow() {
        // The renderer goes first because it draws into the window.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// 500 blended quads over the screen, lit by eight soft lights drawn into a light map at half the
// screen's size and multiplied over the whole screen: the least a lit frame of the game must do.
class QuadsAndLight {
public:
    // Builds all the geometry once, so that Draw only hands finished arrays to SDL and the timed
    // loops hold none of this arithmetic. The fixed seed gives the same scene for a given size on
    // either kind of renderer.
    QuadsAndLight(SDL_Renderer* r, int w, int h) : r_(r) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < 500; ++i) {
            float cx = u(rng) * w, cy = u(rng) * h;
            // Sides run from 2% to 12% of the height: about 14 to 86 pixels at 720.
            float sx = (0.02f + 0.1f * u(rng)) * h, sy = (0.02f + 0.1f * u(rng)) * h;
            float a = u(rng) * 2 * kPi;
            SDL_Color c{Uint8(u(rng) * 255), Uint8(u(rng) * 255), Uint8(u(rng) * 255),
                        Uint8(128 + u(rng) * 127)};
            float ca = std::cos(a), sa = std::sin(a);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            int base = static_cast<int>(quads_.size());
            for (auto& k : corners) {
                // The corner is scaled to half the quad's sides and then turned by the angle about
                // the quad's centre.
                float x = k[0] * sx / 2, y = k[1] * sy / 2;
                quads_.push_back({{cx + x * ca - y * sa, cy + x * sa + y * ca}, c, {0, 0}});
            }
            // Two triangles share the diagonal from corner 0 to corner 2. The fourth quad has base
            // 12 and gives 12, 13, 14 and 12, 14, 15.
            for (int j : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(base + j);
        }
        lw_ = std::max(1, w / 2);
        lh_ = std::max(1, h / 2);
        lightMap_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, lw_, lh_);
        // With this mode the final copy multiplies what is on the screen: a channel of 200 under a
        // light of 77 becomes 200 * 77 / 255, about 60.
        if (lightMap_) SDL_SetTextureBlendMode(lightMap_, SDL_BLENDMODE_MOD);
        // Each light is a disc of rings fading from its centre, as the game draws them.
        const int seg = 32, rings = 4;
        for (int l = 0; l < 8; ++l) {
            // Positions are in light map pixels, not screen pixels. For 1280x720 the map is
            // 640x360, so the centres run from x = 64 to 576 and the radius is 90.
            float cx = (0.1f + 0.8f * l / 7.0f) * lw_, cy = (0.3f + 0.4f * u(rng)) * lh_, rad = 0.25f * lh_;
            int base = static_cast<int>(lights_.size());
            lights_.push_back({{cx, cy}, {255, 230, 160, 255}, {0, 0}});
            for (int ring = 1; ring <= rings; ++ring) {
                float f = float(ring) / rings;
                // The rings get 191, 127, 63 and 0. The outermost adds no light, so the disc has
                // no visible edge.
                Uint8 k = Uint8(255 * (1 - f));
                for (int s = 0; s < seg; ++s) {
                    float a = 2 * kPi * s / seg;
                    lights_.push_back({{cx + std::cos(a) * rad * f, cy + std::sin(a) * rad * f},
                                       {k, Uint8(k * 0.9f), Uint8(k * 0.6f), 255},
                                       {0, 0}});
                }
            }
            // A fan joins the centre to the first ring. The modulo closes it: s = 31 uses vertices
            // base + 32 and base + 1.
            for (int s = 0; s < seg; ++s)
                lightIndices_.insert(lightIndices_.end(), {base, base + 1 + s, base + 1 + (s + 1) % seg});
            for (int ring = 1; ring < rings; ++ring) {
                // First vertices of the inner and outer ring of a band; for ring 1 they are base +
                // 1 and base + 33. The loop stops before the last ring because each band also
                // reaches the next one out.
                int a0 = base + 1 + (ring - 1) * seg, b0 = base + 1 + ring * seg;
                for (int s = 0; s < seg; ++s) {
                    int s1 = (s + 1) % seg;
                    lightIndices_.insert(lightIndices_.end(),
                                         {a0 + s, b0 + s, b0 + s1, a0 + s, b0 + s1, a0 + s1});
                }
            }
        }
    }
    // The texture belongs to the renderer, so this object must be destroyed before the renderer
    // is.
    ~QuadsAndLight() {
        if (lightMap_) SDL_DestroyTexture(lightMap_);
    }
    // Must be checked before Draw: a null texture as render target means the default target, so
    // the lights would go straight to the screen.
    bool Ok() const { return lightMap_ != nullptr; }

    void Draw() {
        SDL_SetRenderTarget(r_, lightMap_);
        SDL_SetRenderDrawColor(r_, 77, 77, 90, 255);
        SDL_RenderClear(r_);
        // Geometry without a texture takes the renderer's draw blend mode, so it is set before
        // each of the two batches. Adding lets overlapping lights sum, up to 255.
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_ADD);
        SDL_RenderGeometry(r_, nullptr, lights_.data(), int(lights_.size()), lightIndices_.data(),
                           int(lightIndices_.size()));
        SDL_SetRenderTarget(r_, nullptr);
        SDL_SetRenderDrawColor(r_, 40, 30, 45, 255);
        SDL_RenderClear(r_);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r_, nullptr, quads_.data(), int(quads_.size()), quadIndices_.data(),
                           int(quadIndices_.size()));
        // The light map comes last so that it darkens the background and the quads alike.
        SDL_RenderCopy(r_, lightMap_, nullptr, nullptr);
        // SDL may queue draw commands. The flush makes the work happen within this call, which
        // matters for the software benchmark, where nothing is presented.
        SDL_RenderFlush(r_);
    }

private:
    SDL_Renderer* r_;
    int lw_ = 0, lh_ = 0;
    SDL_Texture* lightMap_ = nullptr;
    std::vector<SDL_Vertex> quads_, lights_;
    std::vector<int> quadIndices_, lightIndices_;
};

void BM_FloorGlClearPresent(benchmark::State& state) {
    GlWindow g;
    std::string error;
    if (!g.Open(int(state.range(0)), int(state.range(1)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(g.renderer, 20, 20, 30, 255);
        SDL_RenderClear(g.renderer);
        SDL_RenderPresent(g.renderer);
    }
}
BENCHMARK(BM_FloorGlClearPresent)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FloorGlQuadsLight(benchmark::State& state) {
    GlWindow g;
    std::string error;
    if (!g.Open(int(state.range(0)), int(state.range(1)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Declared after the window, so it is destroyed first and its texture goes before the
    // renderer.
    QuadsAndLight scene(g.renderer, int(state.range(0)), int(state.range(1)));
    if (!scene.Ok()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        SDL_PumpEvents();
        scene.Draw();
        SDL_RenderPresent(g.renderer);
    }
}
BENCHMARK(BM_FloorGlQuadsLight)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Draws into a surface in memory, so it needs no display and has no present in its time.
void BM_FloorSoftwareQuadsLight(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!r) {
        state.SkipWithError(SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    {
        // The inner scope ends the scene, and with it the light map, before the renderer is
        // destroyed below.
        QuadsAndLight scene(r, w, h);
        if (!scene.Ok()) {
            state.SkipWithError(SDL_GetError());
        } else {
            for (auto _ : state) scene.Draw();
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_FloorSoftwareQuadsLight)->Args({1280, 720})->Unit(benchmark::kMillisecond);

// The physics bench's arena in plain Box2D: 64 fighters' solid boxes walking to and fro on a floor
// between two walls, with the engine's scale (10 units a metre), step and iterations, no sensors.
void BM_FloorBox2D(benchmark::State& state) {
    constexpr float kUnits = 10, kDt = 1.0f / 120.0f;
    b2World world({0, -300 / kUnits});
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    auto wall = [&](float x, float y, float w, float h) {
        b2PolygonShape box;
        // SetAsBox takes half sizes. The floor of 2000 by 10 becomes half sizes of 100 by 0.5
        // metres centred at y = -0.5, which puts its top at 0.
        box.SetAsBox(w / 2 / kUnits, h / 2 / kUnits, {x / kUnits, y / kUnits}, 0);
        ground->CreateFixture(&box, 0);
    };
    wall(0, -5, 2000, 10);
    wall(-1000, 200, 10, 400);
    wall(1000, 200, 10, 400);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 64; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = {(-900 + float(i) * 28) / kUnits, (20 + float(i % 4) * 30) / kUnits};
        def.fixedRotation = true;
        // A sleeping body would drop out of the solver and make the step cheaper, so all 64 are
        // kept awake.
        def.allowSleep = false;
        b2Body* b = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(6 / kUnits, 15 / kUnits);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 0;
        // Box2D mixes friction by the root of the product, so 0 here removes it from each contact
        // of a fighter, whatever the other side has.
        fd.friction = 0;
        b->CreateFixture(&fd);
        // A density of 0 adds no mass, so the mass is set by hand: 1 for each fighter whatever its
        // size. The inertia can be 0 because rotation is fixed.
        b2MassData mass{1, {0, 0}, 0};
        b->SetMassData(&mass);
        bodies.push_back(b);
    }
    int step = 0;
    auto drive = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            b2Vec2 v = bodies[i]->GetLinearVelocity();
            // The peak speed of 150 units becomes 15 metres a second; y is kept so that falling
            // and resting go on.
            v.x = 150 / kUnits * std::sin(float(step) * 0.02f + float(i));
            bodies[i]->SetLinearVelocity(v);
        }
        world.Step(kDt, 8, 3);
        ++step;
    };
    while (step < 240) drive();  // settle on the floor first
    for (auto _ : state) drive();
}
BENCHMARK(BM_FloorBox2D)->Unit(benchmark::kMicrosecond);

// Start to the first present of a bare window, and the peak memory of one at 1080p.
void BM_FloorStartUp(benchmark::State& state) {
    if (!bench::HaveDisplay()) {
        state.SkipWithError(bench::kNoDisplay);
        return;
    }
    for (auto _ : state) {
        bench::SpawnResult r = bench::Spawn({bench::Beside("shaqi_floor_window"), "--frames", "1"});
        double clock = 0;
        auto at = r.output.find("first-present-clock-ms ");
        // The output holds stderr as well, so the marker is searched for instead of being expected
        // at the start.
        if (r.exitCode != 0 || at == std::string::npos ||
            std::sscanf(r.output.c_str() + at, "first-present-clock-ms %lf", &clock) != 1) {
            state.SkipWithError(("shaqi_floor_window failed: " + r.output).c_str());
            return;
        }
        // Both readings come from the steady clock, which processes on one machine share. A start
        // at 1000 ms and a present at 1180 ms give 0.18, as the call takes seconds.
        state.SetIterationTime((clock - r.startClockMs) / 1000.0);
    }
}
// Manual time makes the benchmark report the value set above rather than the whole life of the
// child, which also includes its shutdown.
BENCHMARK(BM_FloorStartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FloorPeakMemory(benchmark::State& state) {
    if (!bench::HaveDisplay()) {
        state.SkipWithError(bench::kNoDisplay);
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        bench::SpawnResult r =
            bench::Spawn({bench::Beside("shaqi_floor_window"), "--size", "1920x1080", "--frames", "120"});
        // A program that never started keeps the exit code -1, so this check catches that too.
        if (r.exitCode != 0) {
            state.SkipWithError(("shaqi_floor_window failed: " + r.output).c_str());
            return;
        }
        // Spawn reads the peak about once a millisecond while the child runs; 120 frames give it
        // time for many readings.
        peak = r.peakRssMiB;
    }
    state.counters["peakMiB"] = peak;
}
BENCHMARK(BM_FloorPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
