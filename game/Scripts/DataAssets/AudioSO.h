#pragma once
// A named sound: music or an effect, with its clip variants, loop flag and own volume.
#include <cstdint>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Reflect.h"

namespace game {

enum class AudioType : int32_t { BGM = 0, FX = 1 };

class AudioSO {
public:
    AudioType type = AudioType::BGM;
    std::vector<engine::AudioClipPtr> clips;
    bool isLoop = false;
    float audioVolume = 1;
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::AudioType> {
    static const std::vector<std::pair<const char*, game::AudioType>>& Table() {
        static const std::vector<std::pair<const char*, game::AudioType>> t{{"BGM", game::AudioType::BGM},
                                                                            {"FX", game::AudioType::FX}};
        return t;
    }
};
}  // namespace engine
