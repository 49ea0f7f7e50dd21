#pragma once
// The built resources with an endless arena that holds no minion, so that runs about the touch
// controls are not interrupted by a fight: a scratch root of hard links to the built files with the
// one scene written anew. Made once per test process, removed at its end.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Scratch.h"

namespace touch_test {

inline const std::string& EmptyArenaRoot() {
    struct Arena {
        std::filesystem::path root = ScratchPath("shaqi_touch_arena");
        Arena() {
            namespace fs = std::filesystem;
            fs::remove_all(root);
            fs::copy(SHAQI_TEST_ASSETS, root,
                     fs::copy_options::recursive | fs::copy_options::create_hard_links);
            fs::path scene = root / "Scenes" / "EndlessModeScene.json";
            nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
            auto& nodes = doc.at("nodes");
            for (auto it = nodes.begin(); it != nodes.end();)
                it = it->value("instance", "") == "Character/Minion" ? nodes.erase(it) : it + 1;
            fs::remove(scene);  // a hard link: the built scene stays as it is
            std::ofstream(scene) << doc.dump();
            path = root.string();
        }
        ~Arena() { std::filesystem::remove_all(root); }
        std::string path;
    };
    static Arena arena;
    return arena.path;
}

}  // namespace touch_test
