/*
 * Runs the frame and the life of components for the current engine. Components sit in a flat
 * registry that the frame loops walk by index, and flags on each one decide which hook comes next:
 * OnCreate, OnEnable, then OnStart from a queue before its first frame hook. Destruction is queued
 * and carried out by FlushDestroyed at the end of the frame, so until then the loops skip marked
 * components by testing IsAlive. Removal leaves a null hole in the registry, closed once the
 * frame's loops are done.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

// Engines nest: each keeps the one it replaced and its destructor makes that one current again, so
// they must be destroyed newest first.
Engine::Engine() : previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    NotifyQuit();  // services made during this engine's life are cleared with it
    routines_.StopAll();
    scenes_.UnloadAll();
    // Every system hears OnShutdown before any is freed here, and state_ outlives them, so a
    // shutdown such as TraceWriter's can still reach its state.
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) it->system->OnShutdown();
    systems_.clear();
    // Newest first: later state may use earlier. Each entry leaves the list before it is freed, so
    // state that its teardown makes joins the list and is freed in turn.
    while (!state_.empty()) {
        auto last = std::move(state_.back());
        state_.pop_back();
        last.second.reset();
    }
    g_current = previous_;
}

Engine& Engine::Get() {
    if (!g_current) {
        std::fprintf(stderr, "engine: used before an Engine was made\n");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::Current() {
    return g_current;
}

void Engine::MissingSystem(const char* name) {
    std::fprintf(stderr, "engine: no %s system is installed (engine::InstallSystems installs it)\n", name);
    std::abort();
}

Node* Engine::CreateNode(std::string name) {
    Scene* s = scenes_.Active();
    if (!s) s = scenes_.CreateEmpty("Untitled");
    return s->CreateNode(std::move(name));
}

void Engine::RequestQuit() {
    quitRequested_ = true;
}

void Engine::RemoveQuitListener(const Callback<void()>& listener) {
    auto it = std::find(quitListeners_.begin(), quitListeners_.end(), listener);
    if (it != quitListeners_.end()) quitListeners_.erase(it);
}

void Engine::NotifyQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    // A copy, because a listener may add or remove listeners while this loop runs; quitNotified_
    // is already set, so a nested call returns at once.
    auto copy = quitListeners_;
    for (auto& l : copy) l();
}

// ---- registry and lifecycle ----

void Engine::Register(Component* c) {
    c->registryIndex_ = registry_.size();
    registry_.push_back(c);
}

void Engine::Unregister(Component* c) {
    if (c->enableCalled_) enabled_.Removed(c);
    // registryIndex_ starts at 0, so the pointer test keeps a component that was never registered
    // from clearing another's slot. The slot is nulled, not erased, since a frame loop may be
    // walking the registry by index.
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        registry_[c->registryIndex_] = nullptr;
        ++registryHoles_;
    }
}

size_t Engine::ComponentCount() const {
    return registry_.size() - registryHoles_;
}

void Engine::ComponentAttached(Component* c) {
    if (Constructing()) {
        constructed_.push_back(c);
        return;
    }
    if (c->NodePtr()->ActiveInHierarchy()) ActivateComponent(c);
}

void Engine::ActivateComponent(Component* c) {
    if (!c->IsAlive()) return;
    if (!c->created_) {
        c->created_ = true;
        c->OnCreate();
    }
    // Tested afresh, since OnCreate may have destroyed or disabled the component or deactivated
    // its node.
    if (c->IsAlive() && c->enabled_ && c->node_->ActiveInHierarchy()) EnableComponent(c);
}

void Engine::EnableComponent(Component* c) {
    if (c->enableCalled_ || !c->IsAlive()) return;
    c->enableCalled_ = true;
    // Before OnEnable, so the hook can already find its own component among the enabled ones.
    enabled_.Added(c);
    c->OnEnable();
    // A component enabled, disabled and enabled again before its start is still queued just once.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::DisableComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    enabled_.Removed(c);
    c->OnDisable();
}

void Engine::EndConstruction() {
    if (constructionDepth_ == 0) return;
    if (--constructionDepth_ > 0) return;
    auto list = std::move(constructed_);
    constructed_.clear();
    for (auto& ref : list) {
        Component* c = ref.Get();
        if (c && c->node_->ActiveInHierarchy()) ActivateComponent(c);
    }
}

void Engine::QueueDestroy(Object* o) {
    destroyQueue_.push_back(o);
}

void Engine::FlushDestroyed() {
    // Hooks may destroy more; keep going until the queue stays empty.
    for (int round = 0; round < 64 && !destroyQueue_.empty(); ++round) {
        // Blocks rather than raw pointers: destroying a node also frees its subtree, which may
        // hold objects queued later in the same batch, and a block still tells whether its object
        // exists.
        std::vector<std::shared_ptr<ObjectBlock>> blocks;
        for (Object* o : destroyQueue_) blocks.push_back(o->Block());
        destroyQueue_.clear();
        for (auto& b : blocks) {
            if (!b->exists) continue;
            Object* o = b->object;
            if (auto* node = dynamic_cast<Node*>(o)) {
                // The whole subtree is disabled before the first OnDestroy runs. The loops go by
                // index because a hook may add components.
                node->Visit([this](Node& n) {
                    for (size_t i = 0; i < n.components_.size(); ++i) {
                        Component* c = n.components_[i].get();
                        DisableComponent(c);
                    }
                });
                node->Visit([](Node& n) {
                    for (size_t i = 0; i < n.components_.size(); ++i) {
                        Component* c = n.components_[i].get();
                        if (c->created_) {
                            // Cleared first, so a component queued on its own as well as through
                            // its node gets OnDestroy once.
                            c->created_ = false;
                            c->OnDestroy();
                        }
                    }
                });
                if (!b->exists) continue;
                auto owned = node->DetachFromOwner();
                owned.reset();
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DisableComponent(c);
                if (c->created_) {
                    c->created_ = false;
                    c->OnDestroy();
                }
                if (!b->exists) continue;
                auto& v = c->node_->components_;
                auto it = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
                if (it != v.end()) v.erase(it);
            }
        }
    }
}

void Engine::RunPendingStarts() {
    // An OnStart may enable further components, which start in the next round; past 16 rounds the
    // rest wait for the next call.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : list) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even when the component is disabled by now, so enabling it later can queue
            // it again.
            c->startQueued_ = false;
            if (c->started_ || !c->enableCalled_) continue;
            c->started_ = true;
            c->OnStart();
        }
    }
}

// ---- the frame ----

void Engine::RunPhysicsSteps() {
    time.physicsStepsThisFrame = 0;
    accumulator_ += time.deltaTime;
    const double step = time.fixedDeltaTime;
    constexpr double kEps = 1e-9;
    const float frameDelta = time.deltaTime;
    // From an empty accumulator, a step of 0.02 and a frame of 0.05 run two steps and leave 0.01
    // for the next frame. kEps lets a sum that rounding left just short of a step still count as
    // one.
    while (step > 0 && accumulator_ + kEps >= step) {
        if (time.physicsStepsThisFrame >= time.maxStepsPerFrame) {
            accumulator_ = 0;  // too far behind: drop the rest rather than spiral
            break;
        }
        accumulator_ -= step;
        if (accumulator_ < kEps) accumulator_ = 0;
        ++time.physicsStepsThisFrame;
        time.inPhysicsStep = true;
        time.deltaTime = time.fixedDeltaTime;  // as game code expects inside a physics step
        // In each step, so a component enabled by an earlier step gets its OnStart before its
        // first OnPhysicsStep.
        RunPendingStarts();
        size_t n = registry_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = registry_[i];
            if (c && c->IsAlive() && c->enableCalled_ && c->started_) c->OnPhysicsStep();
        }
        laps_.Phase(FramePhase::PhysicsStep);
        for (size_t i = 0; i < systems_.size(); ++i) {
            systems_[i].system->OnPhysicsWorldStep(time.fixedDeltaTime);
            laps_.Slot(static_cast<int>(systems_[i].slot));
        }
        time.fixedTime += step;
        time.inPhysicsStep = false;
        time.deltaTime = frameDelta;
    }
}

void Engine::RunFrame(float realDeltaTime) {
    inFrame_ = true;
    ++time.frameCount;
    laps_.Begin(profile_);
    // A long stall is cut to maxDeltaTime: with a limit of 0.1 and timeScale 0.5, a stall of 0.5
    // advances unscaledTime by 0.1 and time by 0.05.
    float udt = std::clamp(realDeltaTime, 0.0f, time.maxDeltaTime);

    // 1. platform events and input callbacks
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnPlatformEvents();
        laps_.Slot(static_cast<int>(systems_[i].slot));
    }

    // 2. time
    time.unscaledDeltaTime = udt;
    time.unscaledTime += udt;
    time.deltaTime = udt * time.timeScale;
    time.time += time.deltaTime;

    // 3. physics steps
    RunPhysicsSteps();

    // 4. frame step
    RunPendingStarts();
    size_t n = registry_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = registry_[i];
        if (c && c->IsAlive() && c->enableCalled_ && c->started_) c->OnFrame();
    }
    laps_.Phase(FramePhase::Frame);

    // 5. routines
    routines_.Resume();
    laps_.Phase(FramePhase::Routines);

    // 6. animation
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnAnimationStep(time.deltaTime);
        laps_.Slot(static_cast<int>(systems_[i].slot));
    }

    // 7. late frame
    n = registry_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = registry_[i];
        if (c && c->IsAlive() && c->enableCalled_ && c->started_) c->OnLateFrame();
    }
    laps_.Phase(FramePhase::LateFrame);

    // 8. draw
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnDraw();
        laps_.Slot(static_cast<int>(systems_[i].slot));
    }

    // 9. end of frame
    FlushDestroyed();
    scenes_.ProcessDue(time.frameCount);
    // Done outside the registry loops, where moving slots would make them skip components. Order
    // is kept and each index rewritten for Unregister: [A, null, B] becomes [A, B] and B's index
    // goes from 2 to 1.
    if (registryHoles_ > 0) {
        std::vector<Component*> compact;
        compact.reserve(registry_.size() - registryHoles_);
        for (Component* c : registry_)
            if (c) {
                c->registryIndex_ = compact.size();
                compact.push_back(c);
            }
        registry_ = std::move(compact);
        registryHoles_ = 0;
    }
    laps_.Phase(FramePhase::EndFrame);
    for (size_t i = 0; i < systems_.size(); ++i) {
        systems_[i].system->OnEndFrame();
        laps_.Slot(static_cast<int>(systems_[i].slot));
    }
    // Last, after the destroy queue was flushed and the systems ended their frame, so a hook that
    // writes a trace line sees what the frame left behind.
    for (size_t i = 0; i < endHooks_.size(); ++i) endHooks_[i]();
    laps_.Phase(FramePhase::Hooks);
    inFrame_ = false;
    laps_.End();
}

}  // namespace engine
