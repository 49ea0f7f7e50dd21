#pragma once
// The built resources with an endless arena that holds no minion, for runs about the player's own
// moves or the touch controls that a fight would interrupt: a scratch root of hard links to the built
// files, the one scene written anew without the minion placed in it. Made once per test process,
// removed at its end.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/Scratch.h"

inline const std::string& EmptyArenaRoot() {
    struct Arena {
        std::filesystem::path root = ScratchPath("shaqi_empty_arena");
        std::string path;
        Arena() {
            namespace fs = std::filesystem;
            fs::remove_all(root);
            std::error_code linked;
            fs::copy(SHAQI_TEST_ASSETS, root,
                     fs::copy_options::recursive | fs::copy_options::create_hard_links, linked);
            if (linked) {  // another file system: copy the files
                fs::remove_all(root);
                fs::copy(SHAQI_TEST_ASSETS, root, fs::copy_options::recursive);
            }
            fs::path scene = root / "Scenes" / "EndlessModeScene.json";
            nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
            auto& nodes = doc.at("nodes");
            for (auto it = nodes.begin(); it != nodes.end();)
                it = it->value("instance", "") == "Character/Minion" ? nodes.erase(it) : it + 1;
            fs::remove(scene);  // a hard link: the built scene must stay as it is
            std::ofstream(scene) << doc.dump();
            path = root.string();
        }
        ~Arena() { std::filesystem::remove_all(root); }
    };
    static Arena arena;
    return arena.path;
}
