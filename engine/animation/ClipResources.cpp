// Clips and pose files as resources: the "clip" resolver that templates and records use to name a
// clip by path, and the two file kinds --check-assets recognises. Animation plugs into the
// resources here (animation knows resources, not the other way round), as every area with its own
// file format does.
#include <nlohmann/json.hpp>

#include "engine/animation/ClipResources.h"

#include "engine/animation/ClipLibrary.h"
#include "engine/core/EngineState.h"
#include "engine/resources/Resources.h"

namespace engine {

bool IsClipFileJson(const nlohmann::json& doc) {
    return doc.is_object() && (doc.contains("length") || doc.contains("tracks") || doc.contains("keys"));
}

bool IsPoseFileJson(const nlohmann::json& doc) {
    return doc.is_object() && doc.contains("poses") && !IsClipFileJson(doc);
}

namespace {

// The library loads from the resources' root, and forgets its clips when that root is set again
// (another engine, another root, or the same root with new files).
struct FollowedRoot {
    uint64_t generation = 0;
};

void FollowRoot(const Resources& r) {
    uint64_t& seen = EngineStateOrStandIn<FollowedRoot>().generation;
    const std::string root = r.Root().string();
    if (r.Generation() != seen || ClipLibrary::Root() != root) {
        ClipLibrary::SetRoot(root);
        seen = r.Generation();
    }
}

}  // namespace

void RegisterClipResources(Resources& resources) {
    Resources* res = &resources;
    resources.RegisterResolver("clip",
                               [res](const std::string& path, std::string& error) -> std::shared_ptr<void> {
                                   // Through the resources first: they refuse files that lead out of the
                                   // root, and say "absent".
                                   if (res->FileFor(path, ".json", error).empty()) return nullptr;
                                   FollowRoot(*res);
                                   return std::const_pointer_cast<Clip>(ClipLibrary::Load(path, error));
                               });
    resources.RegisterFileKind(
        "clip", IsClipFileJson,
        [res](const std::string& path, const Json& doc, std::vector<std::string>& problems) {
            FollowRoot(*res);
            std::string error;
            if (!LoadClipFromJson(doc, Resources::FileName(path), error)) problems.push_back(error);
        });
    resources.RegisterFileKind(
        "poses", IsPoseFileJson,
        [](const std::string& path, const Json& doc, std::vector<std::string>& problems) {
            std::string error;
            if (!LoadPoseLibraryFromJson(doc, Resources::FileName(path), error)) problems.push_back(error);
        });
}

}  // namespace engine
