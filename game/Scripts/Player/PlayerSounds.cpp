/*
 * Keeps both hooks in the current engine's state and returns references, so that assigning through
 * an accessor installs a hook.
 */
#include "game/Scripts/Player/PlayerSounds.h"

#include "engine/core/Engine.h"

namespace game {

namespace {
struct PlayerSoundHooks {
    PlayerSounds::PlayHook play;
    PlayerSounds::StopHook stop;
};
}  // namespace

PlayerSounds::PlayHook& PlayerSounds::PlayFXHook() {
    return engine::Engine::Get().State<PlayerSoundHooks>().play;
}

PlayerSounds::StopHook& PlayerSounds::StopFXHook() {
    return engine::Engine::Get().State<PlayerSoundHooks>().stop;
}

}  // namespace game
