#pragma once
// Looks for a component or a tag among a node's ancestors.
#include <string>

#include "engine/core/Node.h"

namespace game {

struct ComponentFinder {
    // From `start` itself upwards; null when nothing on the way has a T (or `start` is null).
    template <class T>
    static T* FindInParent(const engine::Node* start) {
        for (const engine::Node* n = start; n; n = n->Parent())
            if (T* t = n->Find<T>()) return t;
        return nullptr;
    }
    // From the parent of `start` upwards: `start` itself never counts.
    static engine::Node* FindInParentWithTag(const engine::Node* start, const std::string& tag) {
        for (engine::Node* n = start ? start->Parent() : nullptr; n; n = n->Parent())
            if (n->CompareTag(tag)) return n;
        return nullptr;
    }
};

}  // namespace game
