/*
 * Registers the tutorial manager with its lesson stage, the minion's allowed states, the combo
 * index and the gauge switch as named fields. Their defaults come from the class's own
 * initializers.
 */
#include "game/Scripts/Teach/TeachStageManager.h"

#include "engine/core/Reflect.h"

namespace game {

void RegisterTeachStageManager(engine::TypeRegistry& types) {
    engine::RegisterComponent<TeachStageManager>(types, "TeachStageManager", [](auto& r) {
        r.Field("currentTeachStage", &TeachStageManager::currentTeachStage);
        r.Field("overrideEnemyTeachStage", &TeachStageManager::overrideEnemyTeachStage);
        r.Field("designatedComboIndex", &TeachStageManager::designatedComboIndex);
        r.Field("dontConsumeShaQi", &TeachStageManager::dontConsumeShaQi);
    });
}

void TeachStageManager::TeachEnemyDead() {}

}  // namespace game
