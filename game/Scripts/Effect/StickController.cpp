/*
 * At start each bone in the list gets child nodes that carry a line strip and the effect that
 * drives it, or, with the switch off, the controller adds itself to a count kept in the engine's
 * state. Destroying it takes it off that count again, and the static query reads the count.
 */
#include "game/Scripts/Effect/StickController.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/render/LineStrip.h"
#include "game/Scripts/Effect/Bone.h"
#include "game/Scripts/Effect/StickEffect.h"
#include "game/Scripts/Manager/SettingManager.h"

namespace game {

namespace {
// Controllers of the running engine that started with the switch off.
struct ControllersWithoutLines {
    int count = 0;
};
}  // namespace

void RegisterStickController(engine::TypeRegistry& types) {
    engine::RegisterComponent<StickController>(types, "StickController",
                                               [](auto& r) { r.Field("bones", &StickController::bones); });
}

void StickController::OnStart() {
    // Read once: lines switched on later are never made in this scene.
    if (!SettingManager::openStickEffect) {
        withoutLines_ = true;
        ++engine::Engine::Get().State<ControllersWithoutLines>().count;
        return;
    }
    for (auto& bone : bones) {
        if (!bone) continue;
        for (size_t i = 0; i < bone->endPos.size(); ++i) {
            engine::Node* line = bone->GetNode().CreateChild("StickLine" + std::to_string(i));
            // The strip goes on first because StickEffect::OnCreate looks for it. The index can
            // follow later, as only OnFrame reads it.
            line->AddComponent<engine::LineStrip>();
            line->AddComponent<StickEffect>()->index = static_cast<int32_t>(i);
        }
    }
}

void StickController::OnDestroy() {
    // Only a controller that counted itself may subtract, or the count would drift from the number
    // still in play.
    if (!withoutLines_) return;
    if (engine::Engine* e = engine::Engine::Current()) --e->State<ControllersWithoutLines>().count;
}

bool StickController::LinesWaitForNextFight() {
    engine::Engine* e = engine::Engine::Current();
    return SettingManager::openStickEffect && e && e->State<ControllersWithoutLines>().count > 0;
}

}  // namespace game
