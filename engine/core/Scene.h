#pragma once
// Scenes own their root nodes. The scene manager keeps a registry of scene sources by name and loads
// them single or additive, at once or asynchronously.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& Name() const { return name_; }
    Node* CreateNode(std::string name);
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots_; }
    Node* FindRoot(const std::string& name) const;
    // First live component of type T in this scene (active nodes only unless asked), pre-order.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (r->IsAlive())
                if (auto* t = r->FindInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            auto part = r->FindAllInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    // Free-form settings a scene source may set (the data loader keeps scene-level values here).
    std::map<std::string, std::string> settings;

private:
    friend class Node;
    friend class SceneManager;
    void AdoptRoot(std::unique_ptr<Node> node);
    std::unique_ptr<Node> ReleaseRoot(Node* node);
    std::string name_;
    std::vector<std::unique_ptr<Node>> roots_;
};

enum class LoadMode { Single, Additive };

struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
    std::string sceneName;
};

class SceneManager {
public:
    using Source = std::function<bool(Scene&)>;  // builds the scene's content; false on failure

    void Register(const std::string& name, Source source);
    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const;

    // Inside a frame the load completes at the end of this frame; outside one, at once. False when
    // no scene of that name is registered, or when a load done at once failed.
    bool Load(const std::string& name, LoadMode mode = LoadMode::Single);
    // Completes at the end of a later frame, never in the call. Null when the name is unknown.
    std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name, LoadMode mode = LoadMode::Single);

    Scene* Active() const { return active_; }
    std::string ActiveName() const { return active_ ? active_->Name() : std::string(); }
    void SetActive(Scene* scene) { active_ = scene; }
    Scene* Persistent();
    Scene* Get(const std::string& name) const;
    const std::vector<std::unique_ptr<Scene>>& Loaded() const { return scenes_; }
    // An empty scene made on the spot, loaded additive and made active if none is (tests use it).
    Scene* CreateEmpty(const std::string& name);

    bool HasPending() const { return !pending_.empty(); }
    void UnloadAll();

private:
    friend class Engine;
    // Completes the loads that are due (step 9) and frees unloaded scenes.
    void ProcessDue(uint64_t frame);
    struct Pending {
        std::string name;
        LoadMode mode;
        uint64_t dueFrame;
        std::shared_ptr<AsyncOperation> op;
    };
    bool DoLoad(const Pending& p);
    std::map<std::string, Source> sources_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Pending> pending_;
    Scene* active_ = nullptr;
};

}  // namespace engine
