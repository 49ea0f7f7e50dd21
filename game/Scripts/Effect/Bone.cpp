#include "game/Scripts/Effect/Bone.h"

#include "engine/core/Reflect.h"

namespace game {

void RegisterBone(engine::TypeRegistry& types) {
    engine::RegisterComponent<Bone>(types, "Bone", [](auto& r) {
        r.Field("endCenter", &Bone::endCenter);
        r.Field("endOffset", &Bone::endOffset);
        r.Field("startWidth", &Bone::startWidth);
        r.Field("endWidth", &Bone::endWidth);
    });
}

void Bone::OnCreate() {
    if (!endCenter) return;
    // The authored centre sits at the middle of the spread; the lines fan out from one side of it.
    engine::Vec3 p = endCenter->WorldPosition();
    endCenter->SetWorldPosition({p.x - 2 * endOffset.x, p.y + endOffset.y, p.z});
    UpdateEndPos();
}

void Bone::UpdateEndPos() {
    if (!endCenter) return;
    engine::Vec3 p = endCenter->WorldPosition();
    endPos = {p, p + endOffset, p - endOffset};
}

}  // namespace game
