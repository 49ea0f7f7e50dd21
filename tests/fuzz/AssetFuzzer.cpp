// libFuzzer target: the asset loader and its check. Each input is the one JSON file of a scratch
// resource root, read as whatever it claims to be (record, template or scene) and checked as
// --check-assets would; nothing may crash, hang or go unreported.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Install.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/Game.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path root;
    engine::Engine engine;
    Scratch() : root(fs::temp_directory_path() / ("shaqi_fuzz_assets_" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "Scenes");
        engine::Log::SetConsoleQuiet(true);
        // Every engine and game class, so templates build as they do in the game.
        engine::InstallSystems(engine);
        game::RegisterComponents(engine);
        game::AddAssetRules(engine::Resources::Install(engine, root));
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    // Scenes are checked like templates, and the folder names which the file is read as.
    const fs::path file = scratch.root / "Scenes" / "Fuzz.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto& resources = engine::Resources::Get();
    resources.SetRoot(scratch.root);  // forgets what the last input loaded
    size_t files = 0;
    auto problems = resources.CheckAll(&files);
    for (auto& p : problems)
        if (p.empty()) {
            std::fprintf(stderr, "an empty problem line\n");
            std::abort();
        }
    engine::Log::ClearCaptured();
    return 0;
}
