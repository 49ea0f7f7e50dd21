#pragma once
// Audio: clips loaded from WAV files, sources that play them, and the system that advances the
// sources on real time and mirrors them to the output: the engine's mixer on the sound device
// (through SDL2_mixer) or offline into a file, or silence.
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OfflineBackend.h"

namespace engine::Audio {

// The directory clip paths are relative to (the app passes its resource root).
void SetResourceRoot(std::string dir);
const std::string& ResourceRoot();

}  // namespace engine::Audio
