#pragma once
// How squashed the attack bones are: an attack clip scales a bone below 0.9 horizontally on its
// fastest frames, and that squash is the player's blur.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class Bone;

class BoneEffect : public engine::Component {
public:
    // Empty in the data: every Bone below this node, inactive ones too.
    std::vector<engine::Ref<Bone>> bones;

    void OnCreate() override;
    void Reset();
    void AttackAnimBlur(bool& canBlur, float& blurStrength) const;
};

}  // namespace game
