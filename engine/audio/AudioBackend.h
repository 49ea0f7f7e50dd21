#pragma once
// Where the engine's audio state is heard. The audio system tells the backend what to play; a backend
// never reports back, so playback state is the same with or without a sound card.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

namespace engine {

class AudioBackend {
public:
    using Voice = int64_t;
    static constexpr Voice kNoVoice = -1;

    virtual ~AudioBackend() = default;
    virtual std::string Name() const = 0;
    // Starts a clip from its beginning; kNoVoice when it cannot be heard (the source plays on silently).
    virtual Voice Start(const AudioClipPtr& clip, bool loop, float volume, AudioBus bus) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual void SetPaused(Voice voice, bool paused) = 0;
    virtual void Stop(Voice voice) = 0;
    // The frame's real time has passed: an output that keeps its own time (offline) mixes it now,
    // before this frame's changes are told.
    virtual void Advance(double seconds) { (void)seconds; }
    virtual void Shutdown() {}
};

// Headless runs, and windows without a sound device.
class SilentAudioBackend : public AudioBackend {
public:
    std::string Name() const override { return "silent"; }
    Voice Start(const AudioClipPtr&, bool, float, AudioBus) override { return next_++; }
    void SetVolume(Voice, float) override {}
    void SetPaused(Voice, bool) override {}
    void Stop(Voice) override {}

private:
    Voice next_ = 1;
};

// The engine's mix on the default sound device through SDL2_mixer; null with `error` set when no
// device opens.
std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error);

// The engine's mix without a device, in step with the frames' real time, written to `file` as a
// 16-bit stereo WAV file at the device's rate (44.1 kHz) once the run ends; null with `error` set
// when the file cannot be written.
class OfflineAudioBackend;
std::unique_ptr<OfflineAudioBackend> OpenOfflineBackend(const std::string& file, std::string& error);

}  // namespace engine
