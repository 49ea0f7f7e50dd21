/*
 * Creation finds the line strip and the bone above it and sets the line's fixed look; after that
 * each frame refreshes the bone's points and copies two of them into the strip. The lines of one
 * bone share its startPos and endPos, and each line rewrites them before reading, so the order in
 * which the lines run does not matter.
 */
#include "game/Scripts/Effect/StickEffect.h"

#include "engine/core/Reflect.h"
#include "engine/render/LineStrip.h"
#include "engine/render/Material.h"
#include "game/Scripts/Effect/Bone.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/SettingManager.h"
#include "game/Scripts/Utility/ComponentFinder.h"

namespace game {

void RegisterStickEffect(engine::TypeRegistry& types) {
    engine::RegisterComponent<StickEffect>(types, "StickEffect",
                                           [](auto& r) { r.Field("index", &StickEffect::index); });
}

void StickEffect::OnCreate() {
    lr = Find<engine::LineStrip>();
    // Leaving here keeps setUp_ false, and OnFrame then skips this line for good, even if the
    // switch is turned on later.
    if (!SettingManager::openStickEffect) {
        if (lr) lr->SetEnabled(false);
        return;
    }
    setUp_ = true;
    fatherBone = ComponentFinder::FindInParent<Bone>(&GetNode());
    if (!lr) return;
    // The bone's points are world positions, so the strip must not apply its node's transform to
    // them.
    lr->useWorldSpace = true;
    lr->SetPositionCount(2);
    if (fatherBone) {
        lr->startWidth = fatherBone->startWidth;
        lr->endWidth = fatherBone->endWidth;
    }
    lr->sortingLayer = "BackGround";
    lr->orderInLayer = 10;
    lr->SetMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Sprites/Lit")));
    const engine::Color darkRed{0.1f, 0, 0, 1};
    colorKeys = {{0, darkRed}, {1, darkRed}};
    alphaKeys = {{0, 0.5f}, {0.2f, 0}, {1, 0}};
    gradient.SetKeys(colorKeys, alphaKeys);
    lr->colorGradient = gradient;
}

void StickEffect::OnEnable() {
    EventCenter::Instance().AddEventListener(Events::PlayerDeath,
                                             engine::Callback<void()>::Bind(this, &StickEffect::PlayerDie));
}

void StickEffect::OnDisable() {
    if (!EventCenter::Exists()) return;
    EventCenter::Instance().RemoveEventListener(
        Events::PlayerDeath, engine::Callback<void()>::Bind(this, &StickEffect::PlayerDie));
}

void StickEffect::OnFrame() {
    if (!lr || !setUp_ || dead_) return;
    // Off, the line goes rather than hang where it was last drawn; on again, it follows anew.
    if (lr->Enabled() != SettingManager::openStickEffect) lr->SetEnabled(SettingManager::openStickEffect);
    // Without an end node there is nothing to aim at, and the strip keeps the positions it had.
    if (!SettingManager::openStickEffect || !fatherBone || !fatherBone->endCenter) return;
    Bone& bone = *fatherBone;
    bone.startPos = bone.GetNode().WorldPosition();
    bone.UpdateEndPos();
    // The index is a registered field and endPos can be resized, so it is checked each time; with
    // three points, 0 to 2 pass.
    if (index < 0 || index >= static_cast<int32_t>(bone.endPos.size())) return;
    lr->SetPosition(0, bone.startPos);
    lr->SetPosition(1, bone.endPos[index]);
}

void StickEffect::PlayerDie() {
    // The flag makes OnFrame return before it compares the strip with the switch, which would
    // otherwise show the line again.
    dead_ = true;
    if (lr) lr->SetEnabled(false);
}

}  // namespace game
