// The game's own figures, each paired with a floor of bench/floors by bench/run.sh:
//   - a frame of the endless fight in the window (walking and jumping), at 1280x720 and 1920x1080;
//   - the simulation of a frame of each scene, headless, nothing drawn;
//   - the simulation with N real minions (with their bars) in the endless arena;
//   - start-up: from starting `shaqi` to the end of its first frame showing the main menu;
//   - the peak memory of a 1080p window run.
// The player cannot be hurt here, so a fight never ends while it is measured. Window figures need
// a display: bench/run.sh starts Xvfb when there is none; without one they are skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "game/Game.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Minion/Minion.h"
#include "game/Scripts/Player/Player.h"
#include "support/Spawn.h"

namespace {

constexpr float kDt = 1.0f / 120.0f;
// Frames run before measuring: two seconds of simulation, half a second where each frame is drawn.
constexpr int kWarmUpFrames = 240;
constexpr int kDrawnWarmUpFrames = 60;

struct GameRun {
    engine::Engine engine;
    engine::RenderSystem* render = nullptr;
    std::string scene;
    bool fight = false;
    int warmUp = kWarmUpFrames;
    long frame = 0;

    bool Start(const std::string& sceneName, engine::RenderBackend backend, int w, int h,
               std::string& error) {
        const bool window = backend == engine::RenderBackend::Window;
        scene = sceneName;
        fight = scene != "MainMenuScene";
        warmUp = backend == engine::RenderBackend::None ? kWarmUpFrames : kDrawnWarmUpFrames;
        engine::Log::SetConsoleQuiet(true);
        engine::Audio::SetResourceRoot(SHAQI_BENCH_ASSETS);
        engine::RunOptions ro;
        ro.headless = !window;
        ro.width = w;
        ro.height = h;
        engine::EngineParts parts;
        parts.platform = std::make_unique<engine::Platform>(ro);
        if (window) {
            if (!bench::HaveDisplay()) {
                error = bench::kNoDisplay;
                return false;
            }
            if (!parts.platform->OpenWindow(error)) return false;
        }
        engine::RenderOptions rop;
        rop.backend = backend;
        rop.width = w;
        rop.height = h;
        rop.assetRoot = SHAQI_BENCH_ASSETS;
        rop.drawEveryFrame = backend != engine::RenderBackend::None;
        parts.render = std::make_unique<engine::RenderSystem>(rop, parts.platform.get());
        render = parts.render.get();
        parts.audio = engine::AudioSystem::Create(true);  // the floors play no sound either
        engine::InstallSystems(engine, std::move(parts));
        if (!render->Init(error)) return false;
        engine::Random::Seed(1);
        game::GameOptions go;
        go.assetsDir = SHAQI_BENCH_ASSETS;
        go.headless = !window;
        if (!game::Install(engine, go)) {
            error = "the game cannot start";
            return false;
        }
        return Load(error);
    }

    bool Load(std::string& error) {
        if (!engine.Scenes().Load(scene)) {
            error = "the scene " + scene + " does not load";
            return false;
        }
        for (int i = 0; i < warmUp; ++i) Frame();
        if (engine.Scenes().ActiveName() != scene) {
            error = "the scene " + scene + " was left while warming up";
            return false;
        }
        return true;
    }

    // One frame; in a fight the player walks right, then left, jumping now and then.
    void Frame() {
        if (fight) {
            for (game::Player* player : engine.Enabled<game::Player>()) player->SetInvulnerable(true);
            auto& keys = engine::InputSystem::Get().Keyboard();
            long f = frame % 480;
            keys.SetKey("d", f < 240);
            keys.SetKey("a", f >= 240);
            keys.SetKey("w", f % 120 >= 60 && f % 120 < 66);
        }
        engine.RunFrame(kDt);
        ++frame;
    }

    // Runs frames for the benchmark's loop; a scene left behind is loaded again, untimed.
    void Measure(benchmark::State& state) {
        for (auto _ : state) {
            Frame();
            if (engine.Scenes().ActiveName() != scene) {
                state.PauseTiming();
                std::string error;
                if (!Load(error)) {
                    state.SkipWithError(error.c_str());
                    return;
                }
                state.ResumeTiming();
            }
        }
    }
};

void BM_WindowEndlessFrame(benchmark::State& state) {
    GameRun run;
    std::string error;
    if (!run.Start("EndlessModeScene", engine::RenderBackend::Window, int(state.range(0)),
                   int(state.range(1)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    run.Measure(state);
    state.counters["drawn"] = run.render->LastDrawnCount();
}
// A whole walk there and back (480 frames) every time, so each run times the same frames.
BENCHMARK(BM_WindowEndlessFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(480)
    ->Unit(benchmark::kMillisecond);

// The same frame drawn by the software renderer that headless screenshots use.
void BM_SoftwareEndlessFrame(benchmark::State& state) {
    GameRun run;
    std::string error;
    if (!run.Start("EndlessModeScene", engine::RenderBackend::Software, 1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    run.Measure(state);
    state.counters["drawn"] = run.render->LastDrawnCount();
}
BENCHMARK(BM_SoftwareEndlessFrame)->Iterations(480)->Unit(benchmark::kMillisecond);

void BM_SceneSimulation(benchmark::State& state, const char* scene) {
    GameRun run;
    std::string error;
    if (!run.Start(scene, engine::RenderBackend::None, 1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    run.Measure(state);
}
BENCHMARK_CAPTURE(BM_SceneSimulation, MainMenu, "MainMenuScene")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneSimulation, Tutorial, "TeachModeScene")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneSimulation, Endless, "EndlessModeScene")->Unit(benchmark::kMicrosecond);

// N minions in the endless arena: the placed one and N - 1 more spread over the floor.
void BM_Fighters(benchmark::State& state) {
    GameRun run;
    std::string error;
    if (!run.Start("EndlessModeScene", engine::RenderBackend::None, 1280, 720, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int n = int(state.range(0));
    auto* placed = run.engine.FindFirst<game::Minion>();
    if (!placed) {
        state.SkipWithError("the endless arena has no minion");
        return;
    }
    engine::Vec3 at = placed->GetNode().WorldPosition();
    for (int i = 1; i < n; ++i) {
        engine::Vec3 p{-120.0f + 240.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n), at.y, at.z};
        if (!game::ResManager::Instance().LoadInPosition<engine::Node>("Character/Minion", p)) {
            state.SkipWithError("Character/Minion does not load");
            return;
        }
    }
    for (int i = 0; i < kWarmUpFrames; ++i) run.Frame();
    run.Measure(state);
    state.counters["minions"] = static_cast<double>(run.engine.FindAll<game::Minion>().size());
}
BENCHMARK(BM_Fighters)->RangeMultiplier(2)->Range(1, 64)->Unit(benchmark::kMicrosecond);

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// From starting `shaqi` in the window to the end of the first frame whose trace shows the main
// menu's panel; the frame's end comes from the run's --perf rows (the steady clock is shared).
void BM_StartUp(benchmark::State& state) {
    if (!bench::HaveDisplay()) {
        state.SkipWithError(bench::kNoDisplay);
        return;
    }
    std::string perf = "/tmp/shaqi_bench_start_" + std::to_string(::getpid()) + ".csv";
    std::string trace = "/tmp/shaqi_bench_start_" + std::to_string(::getpid()) + ".jsonl";
    for (auto _ : state) {
        bench::SpawnResult r = bench::Spawn(
            {bench::Beside("shaqi"), "--frames", "30", "--unpaced", "--perf", perf, "--trace", trace});
        if (r.exitCode != 0) {
            state.SkipWithError(("shaqi failed: " + r.output).c_str());
            break;
        }
        std::istringstream traceLines(Slurp(trace));
        std::string line;
        long menuFrame = 0;
        for (long f = 1; std::getline(traceLines, line); ++f)
            if (line.find("\"MainMenuPanel\"") != std::string::npos) {
                menuFrame = f;
                break;
            }
        std::istringstream rows(Slurp(perf));
        double clock = 0;
        for (long f = 0; menuFrame > 0 && std::getline(rows, line); ++f)
            if (f == menuFrame) std::sscanf(line.c_str(), "%*d,%lf", &clock);
        if (clock <= 0) {
            state.SkipWithError("no frame of the run showed the main menu");
            break;
        }
        state.SetIterationTime((clock - r.startClockMs) / 1000.0);
        state.counters["menuFrame"] = static_cast<double>(menuFrame);
    }
    std::remove(perf.c_str());
    std::remove(trace.c_str());
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemory(benchmark::State& state) {
    if (!bench::HaveDisplay()) {
        state.SkipWithError(bench::kNoDisplay);
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        bench::SpawnResult r = bench::Spawn({bench::Beside("shaqi"), "--size", "1920x1080", "--scene",
                                             "EndlessModeScene", "--frames", "120", "--unpaced"});
        if (r.exitCode != 0) {
            state.SkipWithError(("shaqi failed: " + r.output).c_str());
            return;
        }
        peak = r.peakRssMiB;
    }
    state.counters["peakMiB"] = peak;
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
