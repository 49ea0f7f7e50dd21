/*
 * Lists the bones below its node unless the data names some, then reports blur from the first bone
 * that is squashed, so list order decides between several.
 */
#include "game/Scripts/Effect/BoneEffect.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "game/Scripts/Effect/Bone.h"

namespace game {

void RegisterBoneEffect(engine::TypeRegistry& types) {
    engine::RegisterComponent<BoneEffect>(types, "BoneEffect",
                                          [](auto& r) { r.Field("bones", &BoneEffect::bones); });
}

void BoneEffect::OnCreate() {
    if (bones.empty()) Reset();
}

void BoneEffect::Reset() {
    bones.clear();
    for (Bone* b : GetNode().FindAllInChildren<Bone>(true)) bones.push_back(b);
}

void BoneEffect::AttackAnimBlur(bool& canBlur, float& blurStrength) const {
    for (const auto& bone : bones) {
        if (!bone) continue;
        float sx = std::fabs(bone->GetNode().LocalScale().x);
        if (sx < 0.9f) {
            canBlur = true;
            // A scale of 0.6 gives 0.004. The sign was dropped above, so a mirrored bone counts
            // like an unmirrored one.
            blurStrength = (1 - sx) * 0.01f;
            return;
        }
    }
    canBlur = false;
    blurStrength = 0;
}

}  // namespace game
