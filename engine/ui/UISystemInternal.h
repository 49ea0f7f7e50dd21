#pragma once
// Helpers shared by the UI system's source files; not part of the engine's interface.
#include "engine/core/Node.h"
#include "engine/ui/UIEvents.h"

namespace engine::uisystem {

// The nearest active component at or above `from` that takes events of `kind`.
inline Component* FindHandler(Node* from, uint32_t kind) {
    for (Node* n = from; n; n = n->Parent()) {
        if (!n->IsAlive()) return nullptr;
        for (auto& c : n->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<UIEventHandler*>(c.get()); h && (h->HandledEvents() & kind))
                return c.get();
        }
    }
    return nullptr;
}

template <class F>
bool Send(Component* target, F&& f) {
    if (!target || !target->IsAlive()) return false;
    if (auto* h = dynamic_cast<UIEventHandler*>(target)) {
        f(*h);
        return true;
    }
    return false;
}

}  // namespace engine::uisystem
