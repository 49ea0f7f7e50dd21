/*
 * Tests a circle on each side of the node every frame and tells the father's IWallDetect when a
 * result differs from the frame before. PlayerDeath stops the tests until the component is enabled
 * again. The last results live in leftLast and rightLast, which start false, so a wall present on
 * the first frame is reported as new.
 */
#include "game/Scripts/General/WallDetect.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Physics.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Utility/Interfaces.h"

namespace game {

void RegisterWallDetect(engine::TypeRegistry& types) {
    engine::RegisterComponent<WallDetect>(types, "WallDetect", [](auto& r) {
        r.Field("father", &WallDetect::father);
        r.Field("targetLayers", &WallDetect::targetLayers);
        r.Field("leftWallOffset", &WallDetect::leftWallOffset);
        r.Field("rightWallOffset", &WallDetect::rightWallOffset);
        r.Field("radius", &WallDetect::radius);
    });
}

void WallDetect::OnEnable() {
    EventCenter::Instance().AddEventListener(Events::PlayerDeath,
                                             engine::Callback<void()>::Bind(this, &WallDetect::FatherDie));
    fatherDie = false;
}

void WallDetect::OnDisable() {
    if (!EventCenter::Exists()) return;
    EventCenter::Instance().RemoveEventListener(Events::PlayerDeath,
                                                engine::Callback<void()>::Bind(this, &WallDetect::FatherDie));
}

void WallDetect::OnFrame() {
    if (fatherDie) return;
    engine::Vec3 at = GetNode().WorldPosition();
    bool left = engine::Physics::CheckCircle(at + leftWallOffset, radius, targetLayers);
    bool right = engine::Physics::CheckCircle(at + rightWallOffset, radius, targetLayers);
    IWallDetect* wall = father ? father->Find<IWallDetect>() : nullptr;
    // Only a change is reported: left results of false, true, true, false give one
    // WallDetected(Left) on the second frame and one WallUnDetected on the fourth.
    if (wall && left != leftLast) {
        if (left)
            wall->WallDetected(WallDir::Left);
        else
            wall->WallUnDetected();
    }
    if (wall && right != rightLast) {
        if (right)
            wall->WallDetected(WallDir::Right);
        else
            wall->WallUnDetected();
    }
    // Stored after both comparisons, which need the values of the previous frame.
    leftLast = left;
    rightLast = right;
}

}  // namespace game
