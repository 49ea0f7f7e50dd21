#pragma once
// A behaviour attached to a node. Override the hooks; the engine calls them in creation order.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Node;
class Shape;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& GetNode() const { return *node_; }
    Node* NodePtr() const { return node_; }
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in the hierarchy, and its OnEnable has run.
    bool IsActiveAndEnabled() const { return enableCalled_ && IsAlive(); }
    bool Started() const { return started_; }

    // Runs the routine's first segment now and returns its handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lookups on this component's node.
    template <class T>
    T* Find() const;

    // Hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The per-frame hooks that are not overridden tell the engine so on their first call, and the
    // engine stops calling them (so overrides never call these).
    virtual void OnPhysicsStep();
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnOverlapBegin(Shape&) {}
    virtual void OnOverlapEnd(Shape&) {}

protected:
    void MarkDestroyed() override;

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    size_t registryIndex_ = 0;
};

}  // namespace engine

#include "engine/core/Node.h"  // Node completes the lookups declared above
