/*
 * Holds one process-wide directory, "assets" until SetResourceRoot replaces it, which
 * AudioClips::Load reads on each call.
 */
#include "engine/audio/Audio.h"

namespace engine::Audio {

namespace {
std::string& Root() {
    static std::string root = "assets";
    return root;
}
}  // namespace

void SetResourceRoot(std::string dir) {
    Root() = std::move(dir);
}
const std::string& ResourceRoot() {
    return Root();
}

}  // namespace engine::Audio
