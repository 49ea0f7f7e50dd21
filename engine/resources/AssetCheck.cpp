// --check-assets: every record, template and scene under the root is loaded, nothing is run.
#include <algorithm>
#include <set>

#include "engine/resources/ResourceLoader.h"

namespace fs = std::filesystem;

namespace engine {

std::vector<std::string> Resources::CheckAll(size_t* filesChecked) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    auto add = [&](const std::string& p) {
        if (seen.insert(p).second) problems.push_back(p);
    };
    std::error_code ec;
    if (root_.empty() || !fs::is_directory(root_, ec)) {
        add("the resource root '" + root_.string() + "' is not a directory");
        return problems;
    }
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string rel = fs::relative(it->path(), root_, ec).generic_string();
        if (rel.rfind("Audio/Recipes/", 0) == 0) continue;  // synthesiser inputs, not resources
        paths.push_back(rel.substr(0, rel.size() - 5));
    }
    std::sort(paths.begin(), paths.end());
    Engine& e = Engine::Get();
    for (auto& path : paths) {
        std::vector<std::string> errors;
        std::string err;
        auto doc = ResourceLoader::ReadDoc(*this, path, err);
        if (!doc) {
            add(err.empty() ? FileName(path) + ": cannot be read" : err);
            continue;
        }
        const FileKind* other = nullptr;
        switch (ResourceLoader::Classify(*this, *doc, &other)) {
            case AssetKind::Other:
                if (other->check) other->check(path, *doc, errors);
                break;
            case AssetKind::Record: {
                std::string refused;
                ResourceLoader::LoadRecordImpl(*this, path, errors, refused);
                if (!refused.empty()) errors.push_back(refused);
                break;
            }
            case AssetKind::Template:
            case AssetKind::Scene: {
                // Built into a scratch scene and dropped before any component hook runs.
                Scene scratch("CheckAssets");
                e.BeginConstruction();
                if (ResourceLoader::Classify(*this, *doc) == AssetKind::Template) {
                    Build b{*this, errors, {}};
                    ResourceLoader::BuildTemplate(path, nullptr, &scratch, b);
                } else {
                    ResourceLoader::BuildSceneInto(*this, path, scratch, errors);
                }
                for (auto& r : scratch.Roots()) Object::Destroy(r.get());
                e.EndConstruction();
                e.FlushDestroyed();
                break;
            }
            case AssetKind::None:
                errors.push_back(FileName(path) + ": not a record, template or scene");
                break;
        }
        for (auto& p : errors) add(p);
    }
    if (filesChecked) *filesChecked = paths.size();
    return problems;
}

}  // namespace engine
