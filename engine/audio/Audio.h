#pragma once
// Audio: clips loaded from WAV files, sources that play them, and the system that advances the
// sources on real time and mirrors them to the output (SDL2_mixer, or silent).
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine::Audio {

// The directory clip paths are relative to (the app passes its resource root).
void SetResourceRoot(std::string dir);
const std::string& ResourceRoot();

}  // namespace engine::Audio
