/*
 * Binds the JSON keys of a sound record to the members of AudioSO, so that the record loader can
 * fill them by name.
 */
#include "game/Scripts/DataAssets/AudioSO.h"

#include "engine/resources/Record.h"

namespace game {

void RegisterAudioSO(engine::RecordRegistry& records) {
    engine::RegisterRecord<AudioSO>(records, "AudioSO", [](auto& r) {
        r.Field("type", &AudioSO::type);
        r.Field("clips", &AudioSO::clips);
        r.Field("isLoop", &AudioSO::isLoop);
        r.Field("audioVolume", &AudioSO::audioVolume);
    });
}

}  // namespace game
