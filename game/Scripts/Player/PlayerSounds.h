#pragma once
// Where the player's named sounds go. The game's install points the current engine's two hooks at
// the audio service; until then the player is silent (and tests listen here).
#include <functional>
#include <string>
#include <utility>

namespace engine {
class AudioSource;
}

namespace game {

struct PlayerSounds {
    using SourceCallback = std::function<void(engine::AudioSource*)>;
    using PlayHook = std::function<void(const std::string& name, bool isRandom, SourceCallback callBack)>;
    using StopHook = std::function<void(engine::AudioSource* source)>;

    // The current engine's hooks.
    static PlayHook& PlayFXHook();
    static StopHook& StopFXHook();

    static void PlayFX(const std::string& name, bool isRandom = true, SourceCallback callBack = {}) {
        if (auto& play = PlayFXHook()) play(name, isRandom, std::move(callBack));
    }
    static void StopFX(engine::AudioSource* source) {
        if (auto& stop = StopFXHook()) stop(source);
    }
};

}  // namespace game
