#pragma once
// An alpha group: its alpha multiplies everything at and below its node. With blocksPointer off,
// nothing below it takes the pointer (it passes through to what lies underneath); with interactable
// off, the widgets below it show disabled and ignore input. ignoreParentGroups starts afresh here.
#include "engine/core/Component.h"

namespace engine {

class UIGroup : public Component {
public:
    float alpha = 1;
    bool blocksPointer = true;
    bool interactable = true;
    bool ignoreParentGroups = false;
};

// Whether the groups at and above `node` let its widgets be used.
bool UIGroupsAllowInteraction(const Node& node);

}  // namespace engine
