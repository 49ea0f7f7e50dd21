#include "game/Game.h"

#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Player/Player.h"
#include "game/Scripts/Player/PlayerDebugKeys.h"

namespace game {

bool Install(engine::Engine& engine, const GameOptions& options) {
    engine::Layers::SetName(8, "Player");
    engine::Layers::SetName(9, "Enemy");
    // Sensors and hit volumes keep layers of their own, so the player/enemy switch only decides
    // whether bodies push each other.
    engine::Layers::SetName(10, "Ground");
    engine::Layers::SetName(11, "Wall");
    engine::Layers::SetName(12, "PlayerSensor");
    engine::Layers::SetName(13, "EnemySensor");
    engine::Layers::SetName(14, "PlayerHit");
    engine::Layers::SetName(15, "EnemyHit");
    GameManager::touchControls = options.touch;
    Player::AddTraceSection();
    if (options.debug) engine.AddSystem(std::make_unique<PlayerDebugKeys>());
    // Every scene file under Scenes/ becomes loadable by its name.
    engine::Resources::Install(engine, options.assetsDir);
    return true;
}

}  // namespace game
