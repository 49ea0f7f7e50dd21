#include "engine/resources/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

struct FileKind {
    std::string name;
    std::function<bool(const Json&)> claims;
    Resources::FileCheck check;
};

std::map<std::string, Resources::Resolver>& Resolvers() {
    static std::map<std::string, Resources::Resolver> r;
    return r;
}

std::vector<FileKind>& FileKinds() {
    static std::vector<FileKind> k;
    return k;
}

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

void LogAll(const std::vector<std::string>& errors) {
    for (auto& e : errors) Log::Error(e);
}

}  // namespace

struct Resources::Impl {
    struct CachedRecord {
        std::shared_ptr<void> instance;
        std::string type;
    };
    fs::path rootCanonical;
    std::map<std::string, CachedRecord> records;
    std::map<std::string, std::shared_ptr<const Json>> docs;
    std::vector<std::shared_ptr<ResourceRequest>> pending;
};

namespace {

// One build of a template or scene: where its errors go and which templates are being built (an
// instance entry that includes a template already on this stack would never end).
struct Build {
    Resources& res;
    std::vector<std::string>& errors;
    std::vector<std::string> stack;
};

}  // namespace

// Internal steps, kept out of the public header.
class ResourceLoader {
  public:
    using Impl = Resources::Impl;

    static std::shared_ptr<const Json> ReadDoc(Resources& r, const std::string& path, std::string& err) {
        auto& docs = r.impl_->docs;
        if (auto it = docs.find(path); it != docs.end()) return it->second;
        fs::path file = r.FileFor(path, ".json", err);
        if (file.empty()) return nullptr;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            err = Resources::FileName(path) + ": cannot be read";
            return nullptr;
        }
        try {
            auto doc = std::make_shared<const Json>(Json::parse(in));
            docs[path] = doc;
            return doc;
        } catch (const Json::exception& e) {
            std::string what = e.what();
            if (auto close = what.find("] ");
                what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
                what = what.substr(close + 2);
            err = Resources::FileName(path) + ": not valid JSON: " + what;
            return nullptr;
        }
    }

    static AssetKind Classify(const Json& d, const FileKind** other = nullptr) {
        if (!d.is_object()) return AssetKind::None;
        for (auto& k : FileKinds())
            if (k.claims && k.claims(d)) {
                if (other) *other = &k;
                return AssetKind::Other;
            }
        if (d.contains("record")) return AssetKind::Record;
        if (d.contains("nodes")) return AssetKind::Scene;
        if (d.contains("name") || d.contains("instance")) return AssetKind::Template;
        return AssetKind::None;
    }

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

    static void RunDeferred(LoadContext& ctx, std::vector<std::string>& errors) {
        for (auto& d : ctx.deferred) {
            std::string e;
            if (!d(e)) errors.push_back(e);
        }
        ctx.deferred.clear();
    }

    static std::function<std::shared_ptr<void>(const std::string&, const std::string&, std::string&)>
    Resolver(Resources& r, std::vector<std::string>& errors) {
        return [&r, &errors](const std::string& kind, const std::string& path, std::string& err) {
            return Resolve(r, kind, path, err, errors);
        };
    }

    static std::shared_ptr<void> Resolve(Resources& r, const std::string& kind, const std::string& path,
                                         std::string& err, std::vector<std::string>& errors) {
        if (!Resources::CheckPath(path, err)) return nullptr;
        auto colon = kind.find(':');
        std::string base = kind.substr(0, colon);
        if (base == "record") {
            std::string want = colon == std::string::npos ? "" : kind.substr(colon + 1);
            size_t before = errors.size();
            std::string refused;
            Impl::CachedRecord* rec = LoadRecordImpl(r, path, errors, refused);
            if (!rec) {
                if (!refused.empty())
                    err = refused;
                else if (errors.size() > before)
                    err = "record '" + path + "' failed to load";
                else
                    err = "no record at '" + path + "'";
                return nullptr;
            }
            if (!want.empty() && rec->type != want) {
                err = "'" + path + "' is a " + rec->type + " record, expected " + want;
                return nullptr;
            }
            return rec->instance;
        }
        auto it = Resolvers().find(base);
        if (it == Resolvers().end()) {
            err = "no loader for resources of kind '" + base + "'";
            return nullptr;
        }
        err.clear();
        auto found = it->second(path, err);
        if (!found && err.empty()) err = "no " + base + " at '" + path + "'";
        return found;
    }

    // Null when absent or not a record (`refused` set when the path itself was refused or the file
    // unreadable); data errors go to `errors`.
    static Impl::CachedRecord* LoadRecordImpl(Resources& r, const std::string& path,
                                              std::vector<std::string>& errors, std::string& refused) {
        auto& cache = r.impl_->records;
        if (auto it = cache.find(path); it != cache.end()) return &it->second;
        auto doc = ReadDoc(r, path, refused);
        if (!doc || Classify(*doc) != AssetKind::Record) return nullptr;
        const std::string file = Resources::FileName(path);
        const Json& d = *doc;
        size_t before = errors.size();
        if (!d["record"].is_string()) {
            errors.push_back(file + ": 'record': expected a record class name, got " +
                             d["record"].type_name());
            return nullptr;
        }
        std::string typeName = d["record"].get<std::string>();
        const RecordType* type = RecordRegistry::Get().Find(typeName);
        if (!type) {
            errors.push_back(file + ": unknown record class '" + typeName + "'");
            return nullptr;
        }
        for (auto& [key, value] : d.items())
            if (key != "record" && key != "fields") errors.push_back(file + ": unknown key '" + key + "'");
        const Json empty = Json::object();
        const Json& fields = d.contains("fields") ? d["fields"] : empty;
        if (!fields.is_object()) {
            errors.push_back(file + ": 'fields': expected an object, got " + fields.type_name());
            return nullptr;
        }
        // In the cache before its fields are read, so records that refer to each other share.
        auto& entry = cache[path];
        entry.instance = type->create();
        entry.type = typeName;
        void* raw = entry.instance.get();
        LoadContext ctx;
        ctx.file = file;
        ctx.resolve = Resolver(r, errors);
        for (auto& [key, value] : fields.items()) {
            const RecordField* f = type->FindField(key);
            if (!f) {
                errors.push_back(file + ": field '" + key + "': " + typeName + " has no such field");
                continue;
            }
            ReadField(ctx, file + ": field '" + key + "': ", errors,
                      [&, &value = value](std::string& err) { return f->read(raw, value, ctx, err); });
        }
        RunDeferred(ctx, errors);
        if (errors.size() > before) {
            r.impl_->records.erase(path);
            return nullptr;
        }
        return &r.impl_->records[path];
    }

    // --- nodes ---

    static Node* NewNode(const std::string& name, Node* parent, Scene* scene) {
        if (parent) return parent->CreateChild(name);
        if (scene) return scene->CreateNode(name);
        return Engine::Get().CreateNode(name);
    }

    static std::string ChildLabel(const std::string& parentLabel, const std::string& name) {
        return parentLabel.empty() ? name : parentLabel + "/" + name;
    }

    // Creates the node an entry describes (a plain node or a copy of an instanced template) and fills
    // it in. `label` is the entry's path within its file, for messages.
    // `childBase` is the path its children's labels start from ("" below a template's root).
    static Node* BuildEntry(const Json& j, Node* parent, Scene* scene, const std::string& label,
                            const std::string& childBase, LoadContext& ctx, Build& b, bool isFileRoot) {
        const std::string where = ctx.file + ": node '" + label + "'";
        if (!j.is_object()) {
            b.errors.push_back(where + ": expected a node object, got " + j.type_name());
            return nullptr;
        }
        Node* node = nullptr;
        if (j.contains("instance")) {
            const Json& inst = j["instance"];
            if (!inst.is_string()) {
                b.errors.push_back(where + ": 'instance': expected a template path, got " + inst.type_name());
                return nullptr;
            }
            std::string path = inst.get<std::string>();
            std::string err;
            if (!Resources::CheckPath(path, err)) {
                b.errors.push_back(where + ": 'instance': " + err);
                return nullptr;
            }
            size_t before = b.errors.size();
            node = BuildTemplate(path, parent, scene, b);
            if (!node) {
                if (b.errors.size() == before)
                    b.errors.push_back(where + ": 'instance': no template at '" + path + "'");
                return nullptr;
            }
        } else {
            if (!j.contains("name") || !j["name"].is_string()) {
                b.errors.push_back(where + ": 'name': expected a string, got " +
                                   (j.contains("name") ? j["name"].type_name() : "nothing"));
                return nullptr;
            }
            node = NewNode(j["name"].get<std::string>(), parent, scene);
        }
        if (isFileRoot) ctx.root = node;
        Fill(j, *node, label, childBase, ctx, b);
        return node;
    }

    static void Fill(const Json& j, Node& node, const std::string& label, const std::string& childBase,
                     LoadContext& ctx, Build& b) {
        const std::string where = ctx.file + ": node '" + label + "'";
        auto& errors = b.errors;
        static const std::set<std::string> known = {"name",       "instance", "tag",      "layer",
                                                    "active",     "position", "rotation", "scale",
                                                    "components", "children"};
        for (auto& [key, value] : j.items())
            if (!known.count(key)) errors.push_back(where + ": unknown key '" + key + "'");

        if (j.contains("name")) {
            if (j["name"].is_string())
                node.SetName(j["name"].get<std::string>());
            else
                errors.push_back(where + ": 'name': expected a string, got " + j["name"].type_name());
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                node.SetTag(j["tag"].get<std::string>());
            else
                errors.push_back(where + ": 'tag': expected a string, got " + j["tag"].type_name());
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            if (l.is_string()) {
                int layer = Layers::NameToLayer(l.get<std::string>());
                if (layer < 0)
                    errors.push_back(where + ": 'layer': no layer is named '" + l.get<std::string>() + "'");
                else
                    node.SetLayer(layer);
            } else if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31) {
                node.SetLayer(l.get<int>());
            } else {
                errors.push_back(where + ": 'layer': expected a layer name or a number 0..31, got " +
                                 l.dump());
            }
        }
        if (j.contains("position")) {
            Vec3 p;
            std::string err;
            if (FieldCodec<Vec3>::Read(j["position"], p, ctx, err))
                node.SetLocalPosition(p);
            else
                errors.push_back(where + ": 'position': " + err);
        }
        if (j.contains("rotation")) {
            if (j["rotation"].is_number())
                node.SetLocalRotation(j["rotation"].get<float>());
            else
                errors.push_back(where + ": 'rotation': expected degrees, got " + j["rotation"].type_name());
        }
        if (j.contains("scale")) {
            Vec3 s;
            std::string err;
            if (FieldCodec<Vec3>::Read(j["scale"], s, ctx, err)) {
                if (j["scale"].size() == 2) s.z = 1;  // a flat scale leaves depth alone
                node.SetLocalScale(s);
            } else {
                errors.push_back(where + ": 'scale': " + err);
            }
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                node.SetActive(j["active"].get<bool>());
            else
                errors.push_back(where + ": 'active': expected a boolean, got " + j["active"].type_name());
        }
        if (j.contains("components")) {
            const Json& list = j["components"];
            if (!list.is_array()) {
                errors.push_back(where + ": 'components': expected a list, got " + list.type_name());
            } else {
                for (size_t i = 0; i < list.size(); ++i)
                    AddComponentEntry(list[i], i, node, where, ctx, errors);
            }
        }
        if (j.contains("children")) {
            const Json& list = j["children"];
            if (!list.is_array()) {
                errors.push_back(where + ": 'children': expected a list, got " + list.type_name());
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    const Json& c = list[i];
                    std::string name = c.is_object() && c.contains("name") && c["name"].is_string()
                                           ? c["name"].get<std::string>()
                                       : c.is_object() && c.contains("instance") && c["instance"].is_string()
                                           ? c["instance"].get<std::string>()
                                           : "children[" + std::to_string(i) + "]";
                    std::string childLabel = ChildLabel(childBase, name);
                    BuildEntry(c, &node, nullptr, childLabel, childLabel, ctx, b, false);
                }
            }
        }
    }

    static void AddComponentEntry(const Json& c, size_t index, Node& node, const std::string& where,
                                  LoadContext& ctx, std::vector<std::string>& errors) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            errors.push_back(where + ": components[" + std::to_string(index) +
                             "]: expected {\"type\": \"<Component>\", \"fields\": {...}}");
            return;
        }
        std::string typeName = c["type"].get<std::string>();
        const std::string at = where + ": component '" + typeName + "'";
        const ComponentType* type = TypeRegistry::Get().Find(typeName);
        if (!type) {
            errors.push_back(at + ": unknown component type");
            return;
        }
        for (auto& [key, value] : c.items())
            if (key != "type" && key != "fields" && key != "enabled")
                errors.push_back(at + ": unknown key '" + key + "'");
        Component* comp = type->create(node);
        if (c.contains("enabled")) {
            if (c["enabled"].is_boolean())
                comp->SetEnabled(c["enabled"].get<bool>());
            else
                errors.push_back(at + ": 'enabled': expected a boolean, got " + c["enabled"].type_name());
        }
        if (!c.contains("fields")) return;
        const Json& fields = c["fields"];
        if (!fields.is_object()) {
            errors.push_back(at + ": 'fields': expected an object, got " + fields.type_name());
            return;
        }
        for (auto& [key, value] : fields.items()) {
            const FieldInfo* f = type->FindField(key);
            if (!f) {
                errors.push_back(at + ": unknown field '" + key + "'");
                continue;
            }
            ReadField(ctx, at + ": field '" + key + "': ", errors,
                      [&, &value = value](std::string& err) { return f->read(*comp, value, ctx, err); });
        }
    }

    // Builds the template at `path`; null when absent or not a template (no message) or when its root
    // could not be made. Data errors go to the build's list.
    static Node* BuildTemplate(const std::string& path, Node* parent, Scene* scene, Build& b) {
        std::string err;
        auto doc = ReadDoc(b.res, path, err);
        if (!doc) {
            if (!err.empty()) b.errors.push_back(err);
            return nullptr;
        }
        if (Classify(*doc) != AssetKind::Template) return nullptr;
        const std::string file = Resources::FileName(path);
        if (std::find(b.stack.begin(), b.stack.end(), path) != b.stack.end()) {
            b.errors.push_back(file + ": the template includes itself through its instances");
            return nullptr;
        }
        b.stack.push_back(path);
        LoadContext ctx;
        ctx.file = file;
        ctx.resolve = Resolver(b.res, b.errors);
        std::string label = (*doc).contains("name") && (*doc)["name"].is_string()
                                ? (*doc)["name"].get<std::string>()
                                : std::string("(root)");
        Node* root = BuildEntry(*doc, parent, scene, label, "", ctx, b, true);
        RunDeferred(ctx, b.errors);
        b.stack.pop_back();
        return root;
    }

    static bool BuildSceneInto(Resources& r, const std::string& path, Scene& scene,
                               std::vector<std::string>& errors) {
        std::string err;
        auto doc = ReadDoc(r, path, err);
        const std::string file = Resources::FileName(path);
        if (!doc) {
            errors.push_back(err.empty() ? file + ": no such scene file" : err);
            return false;
        }
        if (Classify(*doc) != AssetKind::Scene) {
            errors.push_back(file + ": not a scene (a scene has a \"nodes\" list)");
            return false;
        }
        const Json& d = *doc;
        for (auto& [key, value] : d.items())
            if (key != "scene" && key != "nodes") errors.push_back(file + ": unknown key '" + key + "'");
        if (d.contains("scene")) {
            if (!d["scene"].is_object()) {
                errors.push_back(file + ": 'scene': expected an object of settings, got " +
                                 d["scene"].type_name());
            } else {
                for (auto& [key, value] : d["scene"].items())
                    scene.settings[key] = value.is_string() ? value.get<std::string>() : value.dump();
            }
        }
        if (!d["nodes"].is_array()) {
            errors.push_back(file + ": 'nodes': expected a list, got " + d["nodes"].type_name());
            return false;
        }
        Build b{r, errors, {}};
        LoadContext ctx;
        ctx.file = file;
        ctx.resolve = Resolver(r, errors);
        // A scene has many roots: a reference's first segment names one of them.
        ctx.findNode = [&scene](const std::string& p) -> Node* {
            auto slash = p.find('/');
            Node* root = scene.FindRoot(p.substr(0, slash));
            if (!root || slash == std::string::npos) return root;
            return root->FindByPath(p.substr(slash + 1));
        };
        size_t before = errors.size();
        const Json& nodes = d["nodes"];
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Json& n = nodes[i];
            std::string label = n.is_object() && n.contains("name") && n["name"].is_string()
                                    ? n["name"].get<std::string>()
                                    : "nodes[" + std::to_string(i) + "]";
            BuildEntry(n, nullptr, &scene, label, label, ctx, b, false);
        }
        RunDeferred(ctx, errors);
        return errors.size() == before;
    }

    static Node* InstantiateImpl(Resources& r, const std::string& path, Node* parent, Scene* scene,
                                 const Vec3* position, std::vector<std::string>& errors) {
        Engine& e = Engine::Get();
        Build b{r, errors, {}};
        e.BeginConstruction();
        Node* root = BuildTemplate(path, parent, scene, b);
        if (root && !errors.empty()) {
            Object::Destroy(root);
            root = nullptr;
        }
        if (root && position) {
            // Before construction ends, so components see their place from their first hook on.
            root->SetWorldPosition(*position);
            root->SetLocalRotation(0);
        }
        e.EndConstruction();
        return root;
    }
};

// ---- Resources ----

Resources::Resources(fs::path root) : impl_(std::make_unique<Impl>()) {
    SetRoot(std::move(root));
}

Resources::~Resources() = default;

std::string Resources::RecordPath(const void* record) const {
    if (!record) return {};
    for (auto& [path, cached] : impl_->records)
        if (cached.instance.get() == record) return path;
    return {};
}

Resources& Resources::Get() {
    Engine& e = Engine::Get();
    if (auto* r = e.GetSystem<Resources>()) return *r;
    return *e.AddSystem(std::make_unique<Resources>());
}

Resources& Resources::Install(Engine& engine, const fs::path& root) {
    Resources* r = engine.GetSystem<Resources>();
    if (!r)
        r = engine.AddSystem(std::make_unique<Resources>(root));
    else
        r->SetRoot(root);
    r->RegisterScenes(engine.Scenes());
    return *r;
}

void Resources::SetRoot(fs::path root) {
    static uint64_t generations = 0;
    generation_ = ++generations;
    root_ = std::move(root);
    std::error_code ec;
    impl_->rootCanonical = root_.empty() ? fs::path() : fs::weakly_canonical(root_, ec);
    impl_->records.clear();
    impl_->docs.clear();
}

bool Resources::CheckPath(const std::string& path, std::string& error) {
    const std::string q = Quote(path);
    if (path.empty()) {
        error = "empty resource path";
        return false;
    }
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

fs::path Resources::FileFor(const std::string& path, const std::string& extension, std::string& error) const {
    error.clear();
    if (root_.empty()) {
        error = "no resource root is set";
        return {};
    }
    if (!CheckPath(path, error)) return {};
    fs::path file = root_ / fs::path(path + extension);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {};
    // A link inside the root may still point out of it.
    fs::path canon = fs::weakly_canonical(file, ec);
    if (ec) return {};
    auto [rootEnd, fileIt] =
        std::mismatch(impl_->rootCanonical.begin(), impl_->rootCanonical.end(), canon.begin(), canon.end());
    if (rootEnd != impl_->rootCanonical.end()) {
        error = "resource path " + Quote(path) + " leads outside the resource root";
        return {};
    }
    return file;
}

AssetKind Resources::KindOf(const std::string& path) {
    std::string err;
    auto doc = ResourceLoader::ReadDoc(*this, path, err);
    if (!doc) {
        if (!err.empty()) Log::Error(err);
        return AssetKind::None;
    }
    return ResourceLoader::Classify(*doc);
}

std::shared_ptr<void> Resources::LoadRecord(const std::string& path, std::string* typeName) {
    std::vector<std::string> errors;
    std::string refused;
    auto* rec = ResourceLoader::LoadRecordImpl(*this, path, errors, refused);
    if (!refused.empty()) Log::Error(refused);
    LogAll(errors);
    if (!rec) return nullptr;
    if (typeName) *typeName = rec->type;
    return rec->instance;
}

Node* Resources::Instantiate(const std::string& path, Node* parent) {
    std::vector<std::string> errors;
    Node* n = ResourceLoader::InstantiateImpl(*this, path, parent, nullptr, nullptr, errors);
    LogAll(errors);
    return n;
}

Node* Resources::InstantiateAt(const std::string& path, Vec3 position) {
    std::vector<std::string> errors;
    Node* n = ResourceLoader::InstantiateImpl(*this, path, nullptr, nullptr, &position, errors);
    LogAll(errors);
    return n;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path) {
    auto req = std::make_shared<ResourceRequest>();
    req->path = path;
    req->dueFrame = Engine::Get().time.frameCount + 1;
    impl_->pending.push_back(req);
    return req;
}

void Resources::OnEndFrame() {
    uint64_t frame = Engine::Get().time.frameCount;
    std::vector<std::shared_ptr<ResourceRequest>> due;
    auto& pending = impl_->pending;
    for (auto it = pending.begin(); it != pending.end();) {
        if ((*it)->dueFrame <= frame) {
            due.push_back(*it);
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& req : due) {
        // Reading and parsing the file is the background part; a template's copy is made by the taker.
        req->kind = KindOf(req->path);
        if (req->kind == AssetKind::Record) {
            req->record = LoadRecord(req->path, &req->recordType);
            if (!req->record) req->kind = AssetKind::None;
        }
        req->isDone = true;
    }
}

bool Resources::BuildScene(const std::string& path, Scene& scene) {
    std::vector<std::string> errors;
    bool ok = ResourceLoader::BuildSceneInto(*this, path, scene, errors);
    if (!ok) {
        // Nothing half-built stays behind.
        for (auto& r : scene.Roots()) Object::Destroy(r.get());
    }
    LogAll(errors);
    return ok;
}

void Resources::RegisterScenes(SceneManager& scenes) {
    std::error_code ec;
    fs::path dir = root_ / "Scenes";
    if (root_.empty() || !fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    for (auto& f : files) {
        std::string rel = fs::relative(f, root_, ec).replace_extension().generic_string();
        std::string name = f.stem().string();
        if (!seen.insert(name).second) {
            Log::Warning("Scene '{}' is defined twice; '{}' is ignored", name, rel);
            continue;
        }
        scenes.Register(name, [rel](Scene& s) { return Resources::Get().BuildScene(rel, s); });
    }
}

void Resources::RegisterResolver(const std::string& kind, Resolver resolver) {
    Resolvers()[kind] = std::move(resolver);
}

void Resources::RegisterFileKind(const std::string& kind, std::function<bool(const Json&)> claims,
                                 FileCheck check) {
    FileKinds().push_back({kind, std::move(claims), std::move(check)});
}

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
        switch (ResourceLoader::Classify(*doc, &other)) {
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
                if (ResourceLoader::Classify(*doc) == AssetKind::Template) {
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
