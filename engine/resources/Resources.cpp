/*
 * The public face of resource loading. Most calls make a fresh error list, pass it to
 * ResourceLoader and log what came back, so the caller sees only null, false or None. SetRoot
 * chooses the folder and empties the caches that later calls fill. LoadAsync merely queues a
 * request; OnEndFrame completes it on the thread that calls it.
 */
#include "engine/resources/Resources.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/ResourceLoader.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

void LogAll(const std::vector<std::string>& errors) {
    for (auto& e : errors) Log::Error(e);
}

}  // namespace

// `impl_` is created before the body runs because SetRoot writes into it.
Resources::Resources(fs::path root) : impl_(std::make_unique<Impl>()) {
    SetRoot(std::move(root));
}

// Defined here because destroying `impl_` needs the complete Impl, which the loader header
// supplies.
Resources::~Resources() = default;

// Searches the cache by instance address, so it finds only records that are cached under the
// present root.
std::string Resources::RecordPath(const void* record) const {
    if (!record) return {};
    for (auto& [path, cached] : impl_->records)
        if (cached.instance.get() == record) return path;
    return {};
}

Resources& Resources::Get() {
    return Engine::Get().RequireSystem<Resources>("Resources");
}

Resources& Resources::Install(Engine& engine, const fs::path& root) {
    Resources& r = engine.RequireSystem<Resources>("Resources");
    // Must come before RegisterScenes, which looks for scene files below the root.
    r.SetRoot(root);
    r.RegisterScenes(engine.Scenes());
    return r;
}

// Setting a root, even the same one again, raises the generation and forgets cached records and
// documents. Instances already handed out live on with their holders. Resolvers, file kinds,
// required files and pending requests are kept.
void Resources::SetRoot(fs::path root) {
    ++generation_;
    root_ = std::move(root);
    std::error_code ec;
    impl_->rootCanonical = root_.empty() ? fs::path() : fs::weakly_canonical(root_, ec);
    impl_->records.clear();
    impl_->docs.clear();
}

// A missing file gives None without a log entry. The parsed document stays cached, so a load that
// follows need not read the file again.
AssetKind Resources::KindOf(const std::string& path) {
    if (impl_->records.count(path)) return AssetKind::Record;  // its document is gone
    std::string err;
    auto doc = ResourceLoader::ReadDoc(*this, path, err);
    if (!doc) {
        if (!err.empty()) Log::Error(err);
        return AssetKind::None;
    }
    return ResourceLoader::Classify(*this, *doc);
}

// `typeName` is written only when the record loads.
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
    // Asked for at frame count 10, the request is due at 11, so OnEndFrame leaves it alone while
    // the count is still 10.
    req->dueFrame = Engine::Get().time.frameCount + 1;
    impl_->pending.push_back(req);
    return req;
}

void Resources::OnEndFrame() {
    uint64_t frame = Engine::Get().time.frameCount;
    // Due requests are taken out before any is worked on: loading runs registered resolvers and
    // readers, and a LoadAsync call from one of them would add to `pending` during the walk.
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
        // Set last and also after a failure, so a waiting caller always gets an end; a kind of
        // None then tells that nothing was loaded.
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
    // A root without a Scenes folder is accepted and registers nothing.
    if (root_.empty() || !fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Sorting settles which file keeps a doubled name: Scenes/A/Main.json comes before
    // Scenes/B/Main.json, so the first becomes "Main" and the second is skipped with a warning.
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    for (auto& f : files) {
        std::string rel = fs::relative(f, root_, ec).replace_extension().generic_string();
        std::string name = f.stem().string();
        if (!seen.insert(name).second) {
            Log::Warning("Scene '{}' is defined twice; '{}' is ignored", name, rel);
            continue;
        }
        // The path is captured by value and Resources is looked up when the scene is built, so the
        // callback holds no pointer to this object.
        scenes.Register(name, [rel](Scene& s) { return Resources::Get().BuildScene(rel, s); });
    }
}

// A later resolver replaces an earlier one of the same kind. Resolve handles "record" and "file"
// itself before it consults this table, and it looks up only the part of a kind before the colon.
void Resources::RegisterResolver(const std::string& kind, Resolver resolver) {
    impl_->resolvers[kind] = std::move(resolver);
}

// Kinds are appended, not replaced, and Classify takes the first whose `claims` accepts the
// document, so the order of registration matters when two formats overlap.
void Resources::RegisterFileKind(const std::string& kind, std::function<bool(const Json&)> claims,
                                 FileCheck check) {
    impl_->fileKinds.push_back({kind, std::move(claims), std::move(check)});
}

}  // namespace engine
