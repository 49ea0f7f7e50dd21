#include "app/Runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "game/Game.h"

namespace app {

namespace {

// FNV-1a over the simulation state, so two runs compare at a glance.
uint64_t StateHash(engine::Engine& e) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    auto visitScene = [&](engine::Scene* s) {
        if (!s) return;
        mix(s->Name().data(), s->Name().size());
        for (auto& r : s->Roots())
            r->Visit([&](engine::Node& n) {
                mix(n.Name().data(), n.Name().size());
                engine::Vec3 p = n.LocalPosition();
                engine::Vec3 sc = n.LocalScale();
                float rot = n.LocalRotation();
                mix(&p, sizeof p);
                mix(&sc, sizeof sc);
                mix(&rot, sizeof rot);
                bool active = n.ActiveSelf();
                mix(&active, sizeof active);
            });
    };
    for (auto& s : e.Scenes().Loaded()) visitScene(s.get());
    visitScene(e.Scenes().Persistent());
    return h;
}

}  // namespace

std::string DefaultAssetsDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    return (exe.parent_path() / "assets").string();
}

int Run(const AppOptions& o) {
    std::string assets = o.assets.empty() ? DefaultAssetsDir() : o.assets;
    if (!std::filesystem::is_directory(assets)) {
        std::fprintf(stderr, "shaqi: the resource root '%s' is not a directory\n", assets.c_str());
        return 2;
    }

    engine::Engine engine;
    engine::RunOptions ro;
    ro.headless = o.headless;
    ro.frames = o.frames;
    ro.seconds = o.seconds;
    ro.headlessDt = o.dt;
    ro.width = o.width;
    ro.height = o.height;
    ro.fullscreen = o.fullscreen;
    auto* platform = engine.AddSystem(std::make_unique<engine::Platform>(ro));

    if (!o.headless) {
        std::string error;
        if (!platform->OpenWindow(error)) {
            std::fprintf(stderr, "shaqi: cannot open a window: %s; try --headless\n", error.c_str());
            return 2;
        }
    }

    engine::Audio::SetResourceRoot(assets);
    engine.AddSystem(engine::AudioSystem::Create(o.headless));

    uint64_t seed = o.seed ? *o.seed
                    : o.headless
                        ? 1
                        : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::Seed(seed);

    game::GameOptions go;
    go.assetsDir = assets;
    go.headless = o.headless;
    if (!game::Install(engine, go)) return 1;

    if (!engine.Scenes().Has(o.scene)) {
        std::fprintf(stderr, "shaqi: there is no scene named '%s'\n", o.scene.c_str());
        return 2;
    }
    engine.Scenes().Load(o.scene);

    long frames = platform->Run(engine);
    engine.NotifyQuit();
    if (o.headless) {
        std::printf("summary: frames=%ld scene=%s hash=%016llx\n", frames, engine.Scenes().ActiveName().c_str(),
                    static_cast<unsigned long long>(StateHash(engine)));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace app
