#include "game/Game.h"

#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/GameManager.h"

namespace game {

bool Install(engine::Engine& engine, const GameOptions& options) {
    engine::Layers::SetName(8, "Player");
    engine::Layers::SetName(9, "Enemy");
    GameManager::touchControls = options.touch;
    // Every scene file under Scenes/ becomes loadable by its name.
    engine::Resources::Install(engine, options.assetsDir);
    return true;
}

}  // namespace game
