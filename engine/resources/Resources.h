#pragma once
// Authored data under the resource root, addressed by paths without extension ("Character/Minion",
// "Audio/FX/BladeHit"). Three kinds of JSON file:
//   records    {"record": "AudioSO", "fields": {...}}: loaded once, every load of a path shares it;
//   templates  a node tree {"name": ..., "components": [...], "children": [...]}: every load is a
//              new live copy;
//   scenes     {"scene": {settings}, "nodes": [...]} under Scenes/, registered by file name.
// A path that names nothing is absent (no message); a path that would leave the root is refused with
// an error. Data errors name the file, the node, the component and the field.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflect.h"
#include "engine/resources/Record.h"

namespace engine {

enum class AssetKind { None, Record, Template, Scene, Other };

// Components and nodes come from templates as live copies; everything else is a shared resource.
template <class T>
inline constexpr bool kIsLiveObject = std::is_base_of_v<Component, T> || std::is_same_v<T, Node>;
template <class T>
using LoadResult = std::conditional_t<kIsLiveObject<T>, T*, std::shared_ptr<T>>;

// A background load; `isDone` turns true at the end of a later frame, never in the call.
struct ResourceRequest {
    std::string path;
    bool isDone = false;
    AssetKind kind = AssetKind::None;
    std::shared_ptr<void> record;  // a record's shared instance
    std::string recordType;
    uint64_t dueFrame = 0;
};

class Resources : public System {
public:
    explicit Resources(std::filesystem::path root = {});
    ~Resources() override;

    // The resources of the current engine (engine::InstallSystems installs them).
    static Resources& Get();
    // Points the engine's resources at `root` and registers every scene under Scenes/.
    static Resources& Install(Engine& engine, const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);  // drops everything loaded from the old root
    // Changes whenever any Resources sets its root; areas that cache what their resolvers load
    // drop it when this moves on.
    uint64_t Generation() const { return generation_; }

    // --- paths ---
    // False with a reason for paths that are empty or could leave the root ("..", absolute, "\").
    static bool CheckPath(const std::string& path, std::string& error);
    // The existing file for `path` + `extension` below the root; empty when the path is refused
    // (`error` says why) or names nothing (`error` stays empty).
    std::filesystem::path FileFor(const std::string& path, const std::string& extension,
                                  std::string& error) const;
    // "Character/Minion" -> "Character/Minion.json", as messages name files.
    static std::string FileName(const std::string& path) { return path + ".json"; }

    AssetKind KindOf(const std::string& path);

    // --- records ---
    // The shared record at `path`, or null (absent, another kind, or failed: errors are logged).
    std::shared_ptr<void> LoadRecord(const std::string& path, std::string* typeName = nullptr);
    template <class T>
    std::shared_ptr<T> LoadRecord(const std::string& path) {
        std::string type;
        auto r = LoadRecord(path, &type);
        const RecordType* t = RecordRegistry::Get().Of<T>();
        if (!r || !t || t->name != type) return nullptr;
        return std::static_pointer_cast<T>(r);
    }

    // The path a loaded record was loaded from; empty for a record made in code (traces name records).
    std::string RecordPath(const void* record) const;

    // --- templates ---
    // A new live copy of the template at `path`, under `parent` or as a root of the active scene;
    // null when absent or when the data has errors (logged, and nothing is left behind).
    Node* Instantiate(const std::string& path, Node* parent = nullptr);
    // The copy placed at `position` with no rotation.
    Node* InstantiateAt(const std::string& path, Vec3 position);

    // --- loads by type ---
    // A component or node type makes a copy of a template (absent when its root lacks a T: the copy
    // is dropped); a record type returns the shared record.
    template <class T>
    LoadResult<T> Load(const std::string& path) {
        if constexpr (kIsLiveObject<T>) {
            if (KindOf(path) != AssetKind::Template) return nullptr;
            return Typed<T>(Instantiate(path));
        } else {
            return LoadRecord<T>(path);
        }
    }
    template <class T>
    LoadResult<T> LoadInPosition(const std::string& path, Vec3 position) {
        if constexpr (kIsLiveObject<T>) {
            if (KindOf(path) != AssetKind::Template) return nullptr;
            return Typed<T>(InstantiateAt(path, position));
        } else {
            return LoadRecord<T>(path);
        }
    }

    // --- background loads ---
    std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path);
    // What a finished request gives as a T: a new copy of a template, the shared record, or absent.
    template <class T>
    LoadResult<T> Take(const ResourceRequest& request) {
        if constexpr (kIsLiveObject<T>) {
            if (request.kind != AssetKind::Template) return nullptr;
            return Typed<T>(Instantiate(request.path));
        } else {
            const RecordType* t = RecordRegistry::Get().Of<T>();
            if (request.kind != AssetKind::Record || !t || t->name != request.recordType) return nullptr;
            return std::static_pointer_cast<T>(request.record);
        }
    }

    // --- scenes ---
    // Builds the scene file at `path` into `scene`; false (errors logged) on a data error.
    bool BuildScene(const std::string& path, Scene& scene);
    // Registers every scene file under Scenes/ by its file name.
    void RegisterScenes(SceneManager& scenes);

    // --- other kinds ---
    using Resolver = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
    // Lets an area resolve its own kind ("clip", "texture", "audio") from data by resource path. The
    // resolver returns an object of the type whose ResourceKindOf names that kind, or null (with an
    // error, or none for "absent").
    void RegisterResolver(const std::string& kind, Resolver resolver);
    // JSON files of another area's format (clips, action sets): `claims` recognises the document,
    // `check` reports its problems for --check-assets.
    using FileCheck =
        std::function<void(const std::string& path, const Json& doc, std::vector<std::string>& problems)>;
    void RegisterFileKind(const std::string& kind, std::function<bool(const Json& doc)> claims,
                          FileCheck check);

    // Loads every record, template and scene under the root (sound recipes and non-JSON files are
    // skipped) without running any component; returns one line per problem.
    std::vector<std::string> CheckAll(size_t* filesChecked = nullptr);
    // A template or scene as the check builds it: nothing of it has run.
    struct Built {
        std::string file;  // "Character/Minion.json"
        AssetKind kind = AssetKind::Template;
        std::vector<Node*> roots;
        std::vector<Node*> instances;  // the roots of the copies of other templates placed in it
        // "FILE: node 'LABEL'", the node named by its path in the file, as load errors name it.
        std::string Where(const Node& node) const;
        // Whether the node came with a copy of another template, whose own check covers it.
        bool InInstance(const Node& node) const;
    };
    // A rule the check applies to every template and scene that builds without errors: what a kind
    // of object needs beyond well-formed fields (a shape Box2D can take, the parts a fighter looks
    // up by type). Problems name the file and the node.
    using BuildCheck = std::function<void(const Built& built, std::vector<std::string>& problems)>;
    void AddBuildCheck(BuildCheck check);
    // For rules that follow a path to another template: builds it as the check does, hands its root
    // to `inspect` and drops it. False when there is no template at `path` or it does not build.
    bool InspectTemplate(const std::string& path, const std::function<void(Node& root)>& inspect);
    // A file the program loads by a name fixed in code (the UI canvas, the scenes it changes to);
    // the check reports it when it is missing, saying `why` it is needed.
    void RequireFile(const std::string& path, const std::string& why);

    void OnEndFrame() override;

private:
    friend class ResourceLoader;
    struct Impl;
    template <class T>
    static LoadResult<T> Typed(Node* node) {
        if constexpr (std::is_same_v<T, Node>) {
            return node;
        } else {
            if (!node) return nullptr;
            if (T* t = node->Find<T>()) return t;
            Object::Destroy(node);
            return nullptr;
        }
    }
    std::filesystem::path root_;
    uint64_t generation_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
