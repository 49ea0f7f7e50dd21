#pragma once
// The engine: time, the frame loop, scenes, routines, and the systems (physics, animation, drawing,
// input, audio ...) that plug into the frame at fixed points.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/EnabledComponents.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Node.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

namespace engine {

struct TimeState {
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start
    float deltaTime = 0;      // scaled frame time
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 1.0f / 120.0f;
    float maxDeltaTime = 1.0f / 3.0f;  // longer real frames are cut to this
    int maxStepsPerFrame = 8;
    int targetFrameRate = 120;
    uint64_t frameCount = 0;  // frames begun so far; the current frame's number inside a frame
    int physicsStepsThisFrame = 0;
    double fixedTime = 0;  // scaled time of the physics steps taken
    bool inPhysicsStep = false;
};

// A part of the engine that takes its turn at fixed points of the frame.
class System {
public:
    virtual ~System() = default;
    virtual void OnPlatformEvents() {}         // 1: read devices, fire input callbacks
    virtual void OnPhysicsWorldStep(float) {}  // 3: after OnPhysicsStep of the components
    virtual void OnAnimationStep(float) {}     // 6: scaled frame time
    virtual void OnDraw() {}                   // 8
    virtual void OnEndFrame() {}               // 9: after destruction and scene loads
    virtual void OnShutdown() {}
};

// The frame order of the systems, written once: at every point of the frame where systems take
// their turn, the installed ones run in this order (and shut down in the reverse), however and
// whenever they were installed or looked up. Systems sharing a slot run in the order installed.
enum class SystemSlot {
    Platform,      // window and SDL events
    ScriptDriver,  // input scripts press the virtual devices before they are read
    Autoplay,      // a bot presses the virtual devices, after the scripts
    Input,         // devices are read and action callbacks fire
    DebugKeys,     // the game's debugging keys, on this frame's input
    UI,            // pointer routing and navigation, on this frame's actions
    Physics,       // the world step, after the components' physics step
    Animation,     // players advance after the routines
    Render,        // the world, then the UI canvas
    Audio,         // sources follow real time
    Recorder,      // what the devices did this frame goes into the recording
    Resources,     // background loads finish
    Trace,         // the trace writer
    Extra,         // systems that tests and tools add
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current();

    TimeState time;
    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // Puts a system in its slot of the frame order (see SystemSlot).
    template <class T>
    T* Install(SystemSlot slot, std::unique_ptr<T> system) {
        T* raw = system.get();
        auto at = systems_.begin();
        while (at != systems_.end() && at->slot <= slot) ++at;
        systems_.insert(at, {slot, std::type_index(typeid(T)), std::move(system)});
        return raw;
    }
    // The installed system of type T, or null; looking up never installs.
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.system.get())) return t;
        return nullptr;
    }

    // The installed system of type T; a missing one is a setup fault, reported and fatal.
    template <class T>
    T& RequireSystem(const char* name) const {
        if (T* t = GetSystem<T>()) return *t;
        MissingSystem(name);
    }
    [[noreturn]] static void MissingSystem(const char* name);

    // One frame, given the real time it took (cut to maxDeltaTime).
    void RunFrame(float realDeltaTime);
    bool InFrame() const { return inFrame_; }

    void SetTimeScale(float scale) { time.timeScale = scale < 0 ? 0 : scale; }

    // Quitting: listeners hear the quit notice once; the driver ends the run after the frame.
    void RequestQuit();
    bool QuitRequested() const { return quitRequested_; }
    void AddQuitListener(Callback<void()> listener) { quitListeners_.push_back(std::move(listener)); }
    void RemoveQuitListener(const Callback<void()>& listener);
    void NotifyQuit();  // sends the quit notice (idempotent); drivers call it before shutdown

    // Creates a node in the active scene (a scene named "Untitled" is made if there is none).
    Node* CreateNode(std::string name);
    // Everything below is built without lifecycle calls until the outermost End; then each new
    // component gets OnCreate and OnEnable in creation order. Template and scene loads use it.
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();
    bool Constructing() const { return constructionDepth_ > 0; }

    // First live component of type T in any loaded scene.
    template <class T>
    T* FindFirst(bool includeInactive = false) {
        for (auto& s : scenes_.Loaded())
            if (auto* t = s->FindFirst<T>(includeInactive)) return t;
        return scenes_.Persistent()->FindFirst<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        for (auto& s : scenes_.Loaded()) {
            auto part = s->FindAll<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        if (auto* p = scenes_.Persistent()) {
            auto part = p->FindAll<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // The enabled components of type T (or derived from it) in creation order, kept as components
    // are enabled and disabled; for per-frame lookups. Do not enable or disable components while
    // iterating (copy the view first).
    template <class T>
    EnabledComponents::View<T> Enabled() {
        return enabled_.Of<T>(registry_);
    }

    // Rises whenever a node changes parent or layer, so that what is cached per node (the body a
    // shape belongs to, the shapes of a layer) knows when to look again.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }
    void TouchHierarchy() { ++hierarchyVersion_; }

    // Frees what was marked for destruction (step 9); also usable between frames.
    void FlushDestroyed();
    size_t ComponentCount() const;
    // State an area keeps for this engine (tables, hooks, counters): made on first use and freed
    // with the engine, after its systems, so nothing outlives the engine that made it.
    template <class T>
    T& State() {
        for (auto& [type, state] : state_)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(state.get());
        auto made = std::make_shared<T>();
        state_.emplace_back(std::type_index(typeid(T)), made);
        return *made;
    }

    // Frame-level hooks for drivers and tools (screenshots, traces) that are not components.
    void AddEndOfFrameHook(std::function<void()> hook) { endHooks_.push_back(std::move(hook)); }
    // Times every following frame into `profile` (null stops); the profile outlives its use.
    void SetFrameProfile(FrameProfile* profile) { profile_ = profile; }

private:
    friend class Node;
    friend class Component;
    void Register(Component* c);
    void Unregister(Component* c);
    void ComponentAttached(Component* c);  // lifecycle for a new component
    void ActivateComponent(Component* c);  // create if needed, then enable
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void QueueDestroy(Object* o);
    void RunPendingStarts();
    void RunPhysicsSteps();

    struct SystemEntry {
        SystemSlot slot;
        std::type_index type;
        std::unique_ptr<System> system;
    };
    std::vector<SystemEntry> systems_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> state_;
    EnabledComponents enabled_;  // before scenes_: their components leave it as they go
    SceneManager scenes_;
    RoutineScheduler routines_;
    std::vector<Component*> registry_;
    size_t registryHoles_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> constructed_;
    std::vector<Object*> destroyQueue_;
    std::vector<Callback<void()>> quitListeners_;
    std::vector<std::function<void()>> endHooks_;
    double accumulator_ = 0;
    uint64_t hierarchyVersion_ = 0;
    FrameProfile* profile_ = nullptr;
    FrameLaps laps_;
    int constructionDepth_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
    Engine* previous_ = nullptr;
};

// Convenience readers of the current engine's clock.
namespace Time {
inline float DeltaTime() {
    return Engine::Get().time.deltaTime;
}
inline float UnscaledDeltaTime() {
    return Engine::Get().time.unscaledDeltaTime;
}
inline float FixedDeltaTime() {
    return Engine::Get().time.fixedDeltaTime;
}
inline float TimeScale() {
    return Engine::Get().time.timeScale;
}
inline void SetTimeScale(float s) {
    Engine::Get().SetTimeScale(s);
}
inline double Now() {
    return Engine::Get().time.time;
}
inline double RealNow() {
    return Engine::Get().time.unscaledTime;
}
inline uint64_t FrameCount() {
    return Engine::Get().time.frameCount;
}
}  // namespace Time

}  // namespace engine
