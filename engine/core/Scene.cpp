/*
 * Holds loaded scenes with their root nodes and swaps them by running registered source functions.
 * A load requested inside a frame is queued with a due frame, and ProcessDue carries it out later;
 * outside a frame Load goes straight to DoLoad. DoLoad tears down the old scenes for a single
 * load, then lets the source fill a new one. The persistent scene is kept apart from the list, so
 * only UnloadAll removes it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Scene::~Scene() {
    roots_.clear();
}

Node* Scene::CreateNode(std::string name) {
    auto node = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = node.get();
    raw->scene_ = this;
    roots_.push_back(std::move(node));
    return raw;
}

Node* Scene::FindRoot(const std::string& name) const {
    for (auto& r : roots_)
        if (r->IsAlive() && r->Name() == name) return r.get();
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<Node> node) {
    node->parent_ = nullptr;
    roots_.push_back(std::move(node));
}

// Hands ownership to the caller and closes the gap, keeping the other roots in order. Gives null
// when the node is not a root of this scene.
std::unique_ptr<Node> Scene::ReleaseRoot(Node* node) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [node](auto& p) { return p.get() == node; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

// ---- scene manager ----

void SceneManager::Register(const std::string& name, Source source) {
    sources_[name] = std::move(source);
}

bool SceneManager::Has(const std::string& name) const {
    return sources_.count(name) != 0;
}

std::vector<std::string> SceneManager::Names() const {
    std::vector<std::string> out;
    for (auto& [name, src] : sources_) out.push_back(name);
    return out;
}

bool SceneManager::Load(const std::string& name, LoadMode mode) {
    if (!Has(name)) {
        Log::Error("Scene '{}' couldn't be loaded because it is not known", name);
        return false;
    }
    Engine& e = Engine::Get();
    // Due in the current frame, while LoadAsync uses the next one: called in frame 100, they are
    // due at 100 and 101.
    Pending p{name, mode, e.time.frameCount, std::make_shared<AsyncOperation>()};
    p.op->sceneName = name;
    if (e.InFrame()) {
        pending_.push_back(p);
        return true;
    }
    return DoLoad(p);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(const std::string& name, LoadMode mode) {
    if (!Has(name)) {
        Log::Error("Scene '{}' couldn't be loaded because it is not known", name);
        return nullptr;
    }
    Engine& e = Engine::Get();
    Pending p{name, mode, e.time.frameCount + 1, std::make_shared<AsyncOperation>()};
    p.op->sceneName = name;
    pending_.push_back(p);
    return p.op;
}

Scene* SceneManager::Persistent() {
    if (!persistent_) persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    return persistent_.get();
}

// Names need not be unique among loaded scenes; the one loaded first wins.
Scene* SceneManager::Get(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::CreateEmpty(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    if (!active_) active_ = s;
    return s;
}

void SceneManager::ProcessDue(uint64_t frame) {
    // Loads may queue further loads; those wait for their own due frame.
    std::vector<Pending> due;
    // Due loads are moved out before any runs, since a scene source may add to pending_ and so
    // invalidate the iterators of this loop.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueFrame <= frame) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) DoLoad(p);
}

bool SceneManager::DoLoad(const Pending& p) {
    Engine& e = Engine::Get();
    if (p.mode == LoadMode::Single) {
        for (auto& s : scenes_)
            for (auto& r : s->Roots()) Object::Destroy(r.get());
        // The marked nodes are flushed while their scenes still exist; only then are the scenes
        // freed and active_, which would dangle, reset.
        e.FlushDestroyed();
        scenes_.clear();
        active_ = nullptr;
    }
    scenes_.push_back(std::make_unique<Scene>(p.name));
    Scene* scene = scenes_.back().get();
    // The scene is listed and, where it applies, active before its source runs, so code called by
    // the source can already find it.
    if (p.mode == LoadMode::Single || !active_) active_ = scene;
    e.BeginConstruction();
    bool ok = sources_[p.name](*scene);
    e.EndConstruction();
    if (!ok) Log::Error("Scene '{}' failed to load", p.name);
    // Marks the attempt as ended, whether or not it worked; a failure shows in the log and the
    // return value.
    p.op->progress = 1;
    p.op->isDone = true;
    return ok;
}

void SceneManager::UnloadAll() {
    Engine& e = Engine::Get();
    for (auto& s : scenes_)
        for (auto& r : s->Roots()) Object::Destroy(r.get());
    if (persistent_)
        for (auto& r : persistent_->Roots()) Object::Destroy(r.get());
    e.FlushDestroyed();
    scenes_.clear();
    persistent_.reset();
    active_ = nullptr;
    // Cleared last, so that loads queued while the nodes were being torn down are dropped too.
    pending_.clear();
}

}  // namespace engine
