#pragma once
// Where the player's named sounds go. The audio service installs the two hooks; until then the
// player is silent (and tests listen here).
#include <functional>
#include <string>
#include <utility>

namespace engine {
class AudioSource;
}

namespace game {

struct PlayerSounds {
    using SourceCallback = std::function<void(engine::AudioSource*)>;

    static inline std::function<void(const std::string& name, bool isRandom, SourceCallback callBack)> playFX;
    static inline std::function<void(engine::AudioSource* source)> stopFX;

    static void PlayFX(const std::string& name, bool isRandom = true, SourceCallback callBack = {}) {
        if (playFX) playFX(name, isRandom, std::move(callBack));
    }
    static void StopFX(engine::AudioSource* source) {
        if (stopFX) stopFX(source);
    }
};

}  // namespace game
