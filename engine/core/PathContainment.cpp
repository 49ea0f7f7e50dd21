#include "engine/core/PathContainment.h"

#include <algorithm>

namespace engine {

bool ResolvesInside(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::error_code ec;
    auto canonRoot = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto canonFile = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    // Compared part by part: "/assets2" is not inside "/assets". A trailing "" part of the root
    // (from "assets/") matches anything.
    auto rootEnd = canonRoot.end();
    if (!canonRoot.empty() && canonRoot.filename().empty()) --rootEnd;
    auto [r, f] = std::mismatch(canonRoot.begin(), rootEnd, canonFile.begin(), canonFile.end());
    return r == rootEnd;
}

}  // namespace engine
