#include "game/Game.h"

#include "engine/resources/Resources.h"
#include "game/Scripts/Manager/AudioManager.h"
#include "game/Scripts/Manager/GameManager.h"
#include "game/Scripts/Utility/AnimationManagement.h"

namespace game {

bool Install(engine::Engine& engine, const GameOptions& options) {
    engine::Layers::SetName(8, "Player");
    engine::Layers::SetName(9, "Enemy");
    GameManager::touchControls = options.touch;
    // Every scene file under Scenes/ becomes loadable by its name.
    engine::Resources::Install(engine, options.assetsDir);
    // Sounds carried by animation records play as effects.
    AnimationManagement::playSound = [](const engine::AudioClipPtr& clip) { AudioManager::Instance().PlayFX(clip); };
    return true;
}

}  // namespace game
