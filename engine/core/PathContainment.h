#pragma once
// Files named by data stay inside the resource root, also when a link in the tree points elsewhere.
#include <filesystem>

namespace engine {

// Whether `file` (which need not exist) lies inside `root` once every link on the way is followed.
bool ResolvesInside(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace engine
