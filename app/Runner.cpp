#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/Automation.h"
#include "app/ClipSheet.h"
#include "app/FrameData.h"
#include "app/RunFiles.h"
#include "app/StopSignals.h"
#include "engine/audio/Audio.h"
#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"
#include "game/Scripts/Debug/ColliderDump.h"

namespace app {

namespace {

constexpr int kKeepRunning = -1;

// Installs the game and loads the first scene: an exit code when either fails, else kKeepRunning.
int InstallGameAndLoadScene(engine::Engine& engine, const game::GameOptions& go, const std::string& scene) {
    if (!game::Install(engine, go)) return 1;
    if (!engine.Scenes().Has(scene)) {
        std::fprintf(stderr, "shaqi: there is no scene named '%s'\n", scene.c_str());
        return 2;
    }
    if (!engine.Scenes().Load(scene)) {
        std::fprintf(stderr, "shaqi: the scene '%s' failed to load\n", scene.c_str());
        return 2;
    }
    return kKeepRunning;
}

int CheckAssets(engine::Engine& engine, const std::string& assets) {
    engine::InstallSystems(engine);
    game::GameOptions go;
    go.assetsDir = assets;
    go.headless = true;
    if (!game::Install(engine, go)) return 1;
    engine::Log::SetConsoleQuiet(true);  // the report below is the output
    size_t files = 0;
    auto problems = engine::Resources::Get().CheckAll(&files);
    for (auto& p : problems) std::printf("%s\n", p.c_str());
    std::printf("check-assets: %zu files, %zu problems\n", files, problems.size());
    std::fflush(stdout);
    return problems.empty() ? 0 : 1;
}

int ClipSheet(engine::Engine& engine, const AppOptions& o, const std::string& assets) {
    ClipSheetOptions so;
    so.templatePath = o.clipSheet;
    so.out = o.out;
    so.assets = assets;
    so.width = o.width;
    so.height = o.sizeGiven ? o.height : 0;
    ClipSheetResult r = WriteClipSheet(engine, so);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "shaqi: %s\n", r.error.c_str());
        return r.exitCode;
    }
    std::printf("clip-sheet: %s: %zu clips, %dx%d\n", o.out.c_str(), r.rows.size(), r.width, r.height);
    std::fflush(stdout);
    return 0;
}

// The first scene is loaded headless and run for one frame (so that its objects have started), then
// its colliders are reported on stdout.
int ColliderDumpRun(engine::Engine& engine, const AppOptions& o, const std::string& assets) {
    engine::RunOptions ro;
    ro.headless = true;
    ro.frames = 1;
    ro.headlessDt = o.dt;
    ro.width = o.width;
    ro.height = o.height;
    engine::EngineParts parts;
    parts.platform = std::make_unique<engine::Platform>(ro);
    engine::Platform* platform = parts.platform.get();
    engine::RenderOptions rop;
    rop.backend = engine::RenderBackend::None;
    parts.render = std::make_unique<engine::RenderSystem>(rop, platform);
    parts.audio = engine::AudioSystem::Create(true);
    engine::InstallSystems(engine, std::move(parts));
    engine::Random::Seed(o.seed ? *o.seed : 1);
    game::GameOptions go;
    go.assetsDir = assets;
    go.headless = true;
    if (int code = InstallGameAndLoadScene(engine, go, o.scene); code != kKeepRunning) return code;
    platform->Run(engine);
    std::string report = game::ColliderDump::Report(engine.Scenes().Active());
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    engine.NotifyQuit();
    return 0;
}

int FrameData(engine::Engine& engine, const AppOptions& o, const std::string& assets) {
    FrameDataResult r = CollectFrameData(engine, assets, o.frameDataWeapon);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "shaqi: %s\n", r.error.c_str());
        return r.exitCode;
    }
    const std::string text = o.json ? FrameDataJson(r.rows) : FrameDataTable(r.rows);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace

std::string DefaultAssetsDir() {
#ifdef __EMSCRIPTEN__
    // The page has no executable path to read: the assets are packaged at the file system's root.
    return "/assets";
#else
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    return (exe.parent_path() / "assets").string();
#endif
}

namespace {

// Everything a window or headless run holds until its last frame: in the browser the frames run
// after Run has returned, so none of it may live on Run's stack.
struct Session {
    explicit Session(const AppOptions& options) : o(options) {}
    AppOptions o;
    std::string assets;
    engine::Engine engine;
    Automation automation;
    engine::Platform* platform = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::OfflineAudioBackend* audioOut = nullptr;  // owned by the engine's audio system
};

// Sets the run up; an exit code when it ends before its first frame, else kKeepRunning.
int Start(Session& s) {
    AppOptions& o = s.o;
    const std::string& assets = s.assets;
    engine::Engine& engine = s.engine;
    Automation& automation = s.automation;
    if (o.checkAssets) return CheckAssets(engine, assets);
    if (!o.clipSheet.empty()) return ClipSheet(engine, o, assets);
    if (o.colliderDump) return ColliderDumpRun(engine, o, assets);
    if (o.frameData) return FrameData(engine, o, assets);
    {
        std::string error;
        if (!automation.Prepare(o, error)) {
            std::fprintf(stderr, "shaqi: %s\n", error.c_str());
            return 2;
        }
        for (auto& w : automation.Warnings()) std::fprintf(stderr, "shaqi: warning: %s\n", w.c_str());
    }
    // Checked before the first frame, not found after the last.
    if (std::string error = UnwritableOutput(RunFiles(o)); !error.empty()) {
        std::fprintf(stderr, "shaqi: %s\n", error.c_str());
        return 1;
    }
    engine::RunOptions ro;
    ro.headless = o.headless;
    ro.frames = o.frames;
    ro.seconds = o.seconds;
    ro.headlessDt = o.dt;
    ro.width = o.width;
    ro.height = o.height;
    ro.fullscreen = o.fullscreen;
    ro.unpaced = o.unpaced;
    ro.frameTimes = automation.FrameTimes();
    engine::EngineParts parts;
    parts.platform = std::make_unique<engine::Platform>(ro);
    engine::Platform* platform = parts.platform.get();
    s.platform = platform;

    if (!o.headless) {
        std::string error;
        if (!platform->OpenWindow(error)) {
            std::fprintf(stderr, "shaqi: cannot open a window: %s; try --headless\n", error.c_str());
            return 2;
        }
    }

    // Headless runs draw only when a screenshot asks for a picture; the window draws every frame.
    engine::RenderOptions rop;
    bool shots = !o.screenshot.empty() || !o.screenshotAt.empty();
    rop.backend = !o.headless ? engine::RenderBackend::Window
                  : shots     ? engine::RenderBackend::Software
                              : engine::RenderBackend::None;
    rop.width = o.width;
    rop.height = o.height;
    rop.assetRoot = assets;
    rop.drawEveryFrame = !o.headless;
    parts.render = std::make_unique<engine::RenderSystem>(rop, platform);
    engine::RenderSystem* render = parts.render.get();
    s.render = render;
    if (!o.audioOut.empty()) {
        std::string error;
        auto offline = engine::OpenOfflineBackend(o.audioOut, error);
        if (!offline) {
            std::fprintf(stderr, "shaqi: %s\n", error.c_str());
            return 1;  // an output that cannot be written
        }
        s.audioOut = offline.get();
        parts.audio = std::make_unique<engine::AudioSystem>(std::move(offline));
    } else {
        parts.audio = engine::AudioSystem::Create(o.headless);
    }
    engine::InstallSystems(engine, std::move(parts));
    engine.Install(engine::SystemSlot::Extra, std::make_unique<StopOnSignal>());
    {
        std::string error;
        if (!render->Init(error)) {
            std::fprintf(stderr, "shaqi: cannot draw: %s\n", error.c_str());
            return 2;
        }
    }
    for (auto& [frame, file] : o.screenshotAt) render->CaptureAt(frame, file);
    // The F3 overlay (the game's training overlay draws the volumes); --overlay turns it on at once.
    if (o.overlay) render->SetDebugOverlay(true);

    uint64_t seed = o.seed ? *o.seed
                    : o.headless
                        ? 1
                        : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::Seed(seed);
    // A replay shows the touch panel as its recording did, whatever screen it plays on.
    const bool touch = o.touch || (!automation.FixesTouch() && platform->HasTouchScreen());
    {
        std::string error;
        if (!automation.Attach(engine, *platform, seed, ro.headlessDt, touch, error)) {
            std::fprintf(stderr, "shaqi: %s\n", error.c_str());
            return 1;  // an output that cannot be written
        }
    }

    game::GameOptions go;
    go.assetsDir = assets;
    go.headless = o.headless;
    go.touch = touch;
    go.debug = o.debug;
    go.bot = o.bot;
    go.botSkill = o.botSkill;
    go.seed = seed;
    return InstallGameAndLoadScene(engine, go, o.scene);
}

double Decibels(float level) {
    return level > 0 ? 20 * std::log10(static_cast<double>(level)) : -200.0;
}

// Writes what the run asked for after its last frame; returns the exit code.
int Finish(Session& s, long frames) {
    const AppOptions& o = s.o;
    engine::RenderSystem* render = s.render;
    engine::Engine& engine = s.engine;
    int status = 0;
    if (StopSignal())
        std::fprintf(stderr, "shaqi: stopped by %s after %ld frames; the outputs are written whole\n",
                     StopSignalName(), frames);
    s.automation.EndOfRun();
    if (render->PendingCaptures() > 0) {
        std::fprintf(stderr, "shaqi: the run ended after %ld frames, before %zu requested screenshot(s)\n",
                     frames, render->PendingCaptures());
        status = 1;
    }
    for (auto& error : render->CaptureErrors()) {
        std::fprintf(stderr, "shaqi: cannot write a screenshot: %s\n", error.c_str());
        status = 1;
    }
    if (!o.screenshot.empty()) {
        std::string error;
        if (!render->SaveScreenshot(o.screenshot, &error)) {
            std::fprintf(stderr, "shaqi: cannot write the screenshot: %s\n", error.c_str());
            status = 1;
        }
    }
    engine.NotifyQuit();
    if (s.audioOut) {
        std::string error;
        if (s.audioOut->Finish(error)) {
            const engine::Mixer::Stats& m = s.audioOut->Stats();
            std::printf(
                "audio: %s: %.2f s, peak %.1f dBFS, limiter %.2f s (gain down to %.1f dB), music ducked "
                "down to %.1f dB\n",
                o.audioOut.c_str(), s.audioOut->Seconds(), Decibels(m.peak),
                static_cast<double>(m.limitedFrames) / engine::OfflineAudioBackend::kSampleRate,
                Decibels(m.deepestGain), Decibels(m.deepestDuck));
        } else {
            std::fprintf(stderr, "shaqi: %s\n", error.c_str());
            status = 1;
        }
    }
    {
        std::string error;
        if (!s.automation.Finish(&error)) {
            std::fprintf(stderr, "shaqi: %s\n", error.c_str());
            status = 1;
        }
    }
    if (o.headless) {
        std::printf("summary: frames=%ld scene=%s hash=%016llx\n", frames,
                    engine.Scenes().ActiveName().c_str(),
                    static_cast<unsigned long long>(engine::Trace::StateHash(engine)));
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

int Run(const AppOptions& o) {
    std::string assets = o.assets.empty() ? DefaultAssetsDir() : o.assets;
    if (!std::filesystem::is_directory(assets)) {
        std::fprintf(stderr, "shaqi: the resource root '%s' is not a directory\n", assets.c_str());
        return 2;
    }
    // Records load their clips while they load, in every mode: never relative to the working folder.
    engine::Audio::SetResourceRoot(assets);

    if (std::string problem = SameFileProblem(RunFiles(o)); !problem.empty()) {
        std::fprintf(stderr, "shaqi: %s\n", problem.c_str());
        return 2;
    }
    if (!o.checkAssets && o.clipSheet.empty() && !o.colliderDump && !o.frameData) CatchStopSignals();

    auto session = std::make_unique<Session>(o);
    session->assets = assets;
    if (int code = Start(*session); code != kKeepRunning) return code;
#ifdef __EMSCRIPTEN__
    // The browser owns the frame loop: the run goes on after this returns and ends in the callback.
    if (!o.headless) {
        Session* s = session.release();
        s->platform->RunInBrowser(s->engine, [s](long frames) {
            int status = Finish(*s, frames);
            std::printf("shaqi: the run ended after %ld frames (exit code %d)\n", frames, status);
            std::fflush(stdout);
            delete s;
        });
        return 0;
    }
#endif
    long frames = session->platform->Run(session->engine);
    return Finish(*session, frames);
}

}  // namespace app
