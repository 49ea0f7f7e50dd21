/*
 * Passes a component's enabling, routines and destruction on to the current engine, which keeps
 * the lists and runs the hooks.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component() {
    if (Engine* e = Engine::Current()) e->Unregister(this);
}

const std::string& Component::Name() const {
    return node_->Name();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine* e = Engine::Current();
    if (!e || !IsAlive() || !node_) return;
    if (enabled) {
        // Before OnCreate has begun only the flag is stored; Engine::ActivateComponent reads it
        // afterwards, so OnEnable cannot come before OnCreate.
        if (node_->ActiveInHierarchy() && created_) e->EnableComponent(this);
    } else {
        e->DisableComponent(this);
    }
}

void Component::OnPhysicsStep() {
    if (Engine* e = Engine::Current()) e->NoteIdleHook(this, Engine::kIdlePhysicsStep);
}

void Component::OnFrame() {
    if (Engine* e = Engine::Current()) e->NoteIdleHook(this, Engine::kIdleFrame);
}

void Component::OnLateFrame() {
    if (Engine* e = Engine::Current()) e->NoteIdleHook(this, Engine::kIdleLateFrame);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // enabled_ is not tested: a disabled component on an active node can still start routines.
    if (!IsAlive() || !node_ || !node_->ActiveInHierarchy()) {
        Log::Warning("Routine could not be started because the node '{}' is inactive",
                     node_ ? node_->Name() : std::string("?"));
        return {};
    }
    return Engine::Get().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* e = Engine::Current()) e->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->Routines().StopAllOf(this);
}

void Component::MarkDestroyed() {
    // Routines are stopped at once, but OnDisable, OnDestroy and the freeing wait until
    // Engine::FlushDestroyed takes the queue.
    SetDead();
    if (Engine* e = Engine::Current()) {
        e->Routines().StopAllOf(this);
        e->QueueDestroy(this);
    }
}

}  // namespace engine
