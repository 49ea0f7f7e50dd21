#pragma once
// Engine use: the loader behind Resources, shared by its parts: reading and classifying files and
// loading records (ResourceLoader.cpp), building templates and scenes (TemplateBuilder.cpp), the
// path rules (ResourcePaths.cpp) and the asset check (AssetCheck.cpp).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"

namespace engine {

// Another area's JSON format, recognised by `claims`.
struct FileKind {
    std::string name;
    std::function<bool(const Json&)> claims;
    Resources::FileCheck check;
};

struct Resources::Impl {
    struct CachedRecord {
        std::shared_ptr<void> instance;
        std::string type;
    };
    std::filesystem::path rootCanonical;
    std::map<std::string, CachedRecord> records;
    std::map<std::string, std::shared_ptr<const Json>> docs;
    std::vector<std::shared_ptr<ResourceRequest>> pending;
    std::map<std::string, Resolver> resolvers;  // by kind
    std::vector<FileKind> fileKinds;
    std::vector<std::pair<std::string, std::string>> required;  // (path, why), for the asset check
    std::vector<BuildCheck> buildChecks;
};

// One build of a template or scene: where its errors go and which templates are being built (an
// instance entry that includes a template already on this stack would never end).
struct Build {
    Resources& res;
    std::vector<std::string>& errors;
    std::vector<std::string> stack;
    int depth = 0;                            // node levels above the entry being built, instances included
    size_t nodes = 0;                         // nodes made so far
    bool tooBig = false;                      // a limit was passed: the rest is not built
    std::vector<Node*>* instances = nullptr;  // when set, gets the root of every template copy made
};

// What one template or scene may make: deeper trees overflow the builder's stack, and a template
// that instances others eight times over six levels is a quarter of a million nodes.
constexpr int kMaxNodeDepth = 64;
constexpr size_t kMaxNodesPerBuild = 20000;

class ResourceLoader {
public:
    using Impl = Resources::Impl;
    using ResolveFn =
        std::function<std::shared_ptr<void>(const std::string&, const std::string&, std::string&)>;

    static std::shared_ptr<const Json> ReadDoc(Resources& r, const std::string& path, std::string& err);
    static AssetKind Classify(Resources& r, const Json& d, const FileKind** other = nullptr);
    // Runs a field reader; references it defers report with the same prefix once they resolve.
    template <class ReadFn>
    static void ReadField(LoadContext& ctx, const std::string& prefix, std::vector<std::string>& errors,
                          ReadFn read) {
        size_t before = ctx.deferred.size();
        std::string err;
        if (!read(err)) errors.push_back(prefix + err);
        for (size_t i = before; i < ctx.deferred.size(); ++i) {
            auto inner = std::move(ctx.deferred[i]);
            ctx.deferred[i] = [inner = std::move(inner), prefix](std::string& e) {
                if (inner(e)) return true;
                e = prefix + e;
                return false;
            };
        }
    }
    static void RunDeferred(LoadContext& ctx, std::vector<std::string>& errors);
    static ResolveFn Resolver(Resources& r, std::vector<std::string>& errors);
    static std::shared_ptr<void> Resolve(Resources& r, const std::string& kind, const std::string& path,
                                         std::string& err, std::vector<std::string>& errors);
    // Null when absent or not a record (`refused` set when the path itself was refused or the file
    // unreadable); data errors go to `errors`.
    static Impl::CachedRecord* LoadRecordImpl(Resources& r, const std::string& path,
                                              std::vector<std::string>& errors, std::string& refused);

    // --- nodes ---

    static Node* NewNode(const std::string& name, Node* parent, Scene* scene);
    static std::string ChildLabel(const std::string& parentLabel, const std::string& name);
    // Creates the node an entry describes (a plain node or a copy of an instanced template) and fills
    // it in. `label` is the entry's path within its file, for messages.
    // `childBase` is the path its children's labels start from ("" below a template's root).
    static Node* BuildEntry(const Json& j, Node* parent, Scene* scene, const std::string& label,
                            const std::string& childBase, LoadContext& ctx, Build& b, bool isFileRoot);
    static void Fill(const Json& j, Node& node, const std::string& label, const std::string& childBase,
                     LoadContext& ctx, Build& b);
    static void AddComponentEntry(const Json& c, size_t index, Node& node, const std::string& where,
                                  LoadContext& ctx, std::vector<std::string>& errors);
    // Builds the template at `path`; null when absent or not a template (no message) or when its root
    // could not be made. Data errors go to the build's list.
    static Node* BuildTemplate(const std::string& path, Node* parent, Scene* scene, Build& b);
    static bool BuildSceneInto(Resources& r, const std::string& path, Scene& scene,
                               std::vector<std::string>& errors, std::vector<Node*>* instances = nullptr);
    static Node* InstantiateImpl(Resources& r, const std::string& path, Node* parent, Scene* scene,
                                 const Vec3* position, std::vector<std::string>& errors);
};

}  // namespace engine
