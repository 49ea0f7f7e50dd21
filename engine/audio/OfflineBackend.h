#pragma once
// The engine's mix without a sound device: each frame's real time is mixed as it passes, so the file
// holds what a window would have played over the same frames (headless runs, tests, measurements).
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"
#include "engine/core/OutputFile.h"

namespace engine {

class OfflineAudioBackend : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;

    std::string Name() const override { return "offline"; }
    Voice Start(const AudioClipPtr& clip, bool loop, float volume, AudioBus bus) override;
    void SetVolume(Voice voice, float volume) override { mixer_.SetVolume(voice, volume); }
    void SetPaused(Voice voice, bool paused) override { mixer_.SetPaused(voice, paused); }
    void Stop(Voice voice) override { mixer_.Stop(voice); }
    void Advance(double seconds) override;
    // An unfinished file is dropped.
    void Shutdown() override;

    // Completes the file; false with `error` set when it could not be written (nothing is left under
    // its name then). Later frames are not mixed.
    bool Finish(std::string& error);
    const Mixer::Stats& Stats() const { return mixer_.GetStats(); }
    double Seconds() const { return static_cast<double>(written_) / kSampleRate; }
    const std::string& Path() const { return file_.Path(); }

private:
    friend std::unique_ptr<OfflineAudioBackend> OpenOfflineBackend(const std::string& file,
                                                                   std::string& error);
    static std::string Header(uint32_t dataBytes);

    Mixer mixer_{kSampleRate};
    OutputFile file_;
    bool open_ = false;
    double elapsed_ = 0;
    uint64_t written_ = 0;  // frames
    std::vector<int16_t> buffer_;
};

}  // namespace engine
