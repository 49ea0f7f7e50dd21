// The path rules: resource paths are relative, use '/', and never leave the resource root.
#include <algorithm>

#include "engine/resources/ResourceLoader.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

}  // namespace

// Checks the text alone and does not touch the disk; `error` is written only on failure.
bool Resources::CheckPath(const std::string& path, std::string& error) {
    const std::string q = Quote(path);
    if (path.empty()) {
        error = "empty resource path";
        return false;
    }
    // Windows takes a backslash as a separator too, so "a\..\b" would get through the loop below
    // as a single harmless-looking name.
    if (path.find('\\') != std::string::npos) {
        error = "resource path " + q + " contains a backslash; separate folders with '/'";
        return false;
    }
    if (path.find('\0') != std::string::npos) {
        error = "resource path contains a NUL character";
        return false;
    }
    if (path.front() == '/') {
        error = "resource path " + q + " is absolute; resource paths are relative to the resource root";
        return false;
    }
    size_t start = 0;
    // Looks at each name between slashes. "UI//Icon" and "UI/" both yield an empty part and are
    // refused, while "..icon" is accepted because only a whole part of "." or ".." counts.
    while (true) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty()) {
            error = "resource path " + q + " has an empty folder name";
            return false;
        }
        if (part == "." || part == "..") {
            error = "resource path " + q + " contains '" + part +
                    "'; resource paths stay inside the resource root";
            return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Gives the file for a resource path, or an empty path. An empty result with an empty `error`
// means the file was not found; callers use that to tell absence from refusal.
fs::path Resources::FileFor(const std::string& path, const std::string& extension, std::string& error) const {
    error.clear();
    if (root_.empty()) {
        error = "no resource root is set";
        return {};
    }
    if (!CheckPath(path, error)) return {};
    // The extension is appended, not swapped in, so "Icon.v2" with ".json" gives "Icon.v2.json".
    fs::path file = root_ / fs::path(path + extension);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    // A link inside the root may still point out of it.
    fs::path canon = fs::weakly_canonical(file, ec);
    if (ec) return {};
    // Compares folder by folder instead of as text: with the root /game/res, the file /game/res2/a
    // differs at "res2", though the strings share a prefix. The file is inside only if the root's
    // parts run out first.
    auto [rootEnd, fileIt] =
        std::mismatch(impl_->rootCanonical.begin(), impl_->rootCanonical.end(), canon.begin(), canon.end());
    if (rootEnd != impl_->rootCanonical.end()) {
        error = "resource path " + Quote(path) + " leads outside the resource root";
        return {};
    }
    return file;
}

}  // namespace engine
