/*
 * Registers the group's fields for loading and tells whether a node's widgets may be used, by
 * walking from the node up through its ancestors.
 */
#include "engine/ui/UIGroup.h"

#include "engine/core/Reflect.h"

namespace engine {

void RegisterUIGroup(TypeRegistry& types) {
    RegisterComponent<UIGroup>(types, "UIGroup", [](auto& r) {
        r.Field("alpha", &UIGroup::alpha);
        r.Field("blocksPointer", &UIGroup::blocksPointer);
        r.Field("interactable", &UIGroup::interactable);
        r.Field("ignoreParentGroups", &UIGroup::ignoreParentGroups);
    });
}

bool UIGroupsAllowInteraction(const Node& node) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (auto& c : n->Components()) {
            auto* g = dynamic_cast<UIGroup*>(c.get());
            if (!g || !g->IsAlive() || !g->Enabled()) continue;
            if (!g->interactable) return false;
            // Tested after interactable, so a group that cuts off its parents still blocks with
            // its own setting.
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace engine
