#include "game/Scripts/DataAssets/AudioSO.h"

#include "engine/resources/Record.h"

namespace game {

SHAQI_REGISTER_RECORD(AudioSO, [](auto& r) {
    r.Field("type", &AudioSO::type);
    r.Field("clips", &AudioSO::clips);
    r.Field("isLoop", &AudioSO::isLoop);
    r.Field("audioVolume", &AudioSO::audioVolume);
});

}  // namespace game
