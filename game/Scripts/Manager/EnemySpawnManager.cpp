/*
 * Creates minions from a template at the spawner's position, either singly or as a step of the
 * endless mode, which also raises the level and announces it. The level can be shown in traces
 * through a section registered once.
 */
#include "game/Scripts/Manager/EnemySpawnManager.h"

#include "engine/automation/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "game/Scripts/Manager/EventCenter.h"
#include "game/Scripts/Manager/ResManager.h"
#include "game/Scripts/Minion/Minion.h"

namespace game {

void RegisterEnemySpawnManager(engine::TypeRegistry& types) {
    engine::RegisterComponent<EnemySpawnManager>(types, "EnemySpawnManager", [](auto& r) {
        r.Field("minionTemplatePath", &EnemySpawnManager::minionTemplatePath);
    });
}

Minion* EnemySpawnManager::Spawn() {
    engine::Node* root =
        ResManager::Instance().LoadInPosition<engine::Node>(minionTemplatePath, GetNode().WorldPosition());
    // The minion may sit below the template's root, so the children are searched. Callers must
    // accept null, which is logged here.
    Minion* minion = root ? root->FindInChildren<Minion>() : nullptr;
    if (!minion) engine::Log::Error("EnemySpawnManager: '" + minionTemplatePath + "' gave no minion");
    return minion;
}

Minion* EnemySpawnManager::SpawnEnemy() {
    return Spawn();
}

void EnemySpawnManager::SpawnEnemyEndless() {
    // The level counts deaths, so a failed load still moves the level on.
    Spawn();
    ++level;
    // Listeners receive the level after the increase: from 3, the event carries 4.
    EventCenter::Instance().EventTrigger(Events::EndlessLevelUpdate, level);
}

namespace {
struct EndlessTraceSection {
    bool added = false;
};
}  // namespace

void EnemySpawnManager::AddTraceSection() {
    // The flag belongs to the engine rather than to a spawner, so further calls, even from another
    // spawner, do not add the section twice.
    bool& added = engine::Engine::Get().State<EndlessTraceSection>().added;
    if (added) return;
    added = true;
    engine::Trace::AddSection("endless", []() -> engine::Trace::Json {
        // Looked up each time the section is written instead of captured, because the spawner may
        // be gone by then; the section is then null.
        EnemySpawnManager* spawner = Instance();
        if (!spawner) return nullptr;
        return engine::Trace::Json{{"level", spawner->level}};
    });
}

}  // namespace game
