#pragma once
// Where new minions appear. In endless mode each death brings in the next, stronger minion and
// counts the level; in the tutorial it supplies a fresh minion on request.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/Scripts/Manager/SingletonMono.h"

namespace game {

class Minion;

class EnemySpawnManager : public SingletonMono<EnemySpawnManager> {
public:
    std::vector<int> teachStageOptions;
    std::string minionTemplatePath = "Character/Minion";
    engine::Ref<Minion> newMinion;
    // Minions spawned by SpawnEnemyEndless since the scene was loaded; minions read it as they start.
    int level = 0;

    // A new minion at the spawner; null (with the error logged) when the template fails to load.
    Minion* SpawnEnemy();
    // The next endless minion: the level rises before it starts, so it starts at the new level.
    void SpawnEnemyEndless();

    // The "endless" section of the current engine's traces; added once.
    static void AddTraceSection();

private:
    Minion* Spawn();
};

}  // namespace game
