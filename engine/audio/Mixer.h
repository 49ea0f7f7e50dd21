#pragma once
// The engine's own mix: every voice's clip at its volume, summed in floating point; the music ducked
// a little under loud effects; and a look-ahead limiter last, so that blows stacking up never clip.
// The sound device and the offline output both mix through it, so a headless run hears exactly
// what a window would. Not thread-safe: the device output guards it.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Music ducks under the effects; effects are never ducked.
enum class AudioBus { Effects, Music };

class Mixer {
public:
    using Voice = int64_t;
    static constexpr int kChannels = 2;  // the output is interleaved stereo, 16-bit
    // The limiter keeps every sample at or below this (-1 dBFS).
    static constexpr float kCeiling = 0.891251f;
    // How far ahead the limiter looks, in output frames; the output lags the voices by as much.
    static constexpr int kLookAhead = 64;

    explicit Mixer(int sampleRate = 44100);

    int SampleRate() const { return rate_; }
    // A new voice playing `clip` from its start; its id, never reused, or -1 for a clip with nothing
    // to play. Clips of any rate and of one or two channels play at their own pitch (a mono clip on
    // both sides).
    Voice Start(const AudioClipPtr& clip, bool loop, float volume, AudioBus bus);
    // These do nothing for a voice that has finished or was stopped.
    void SetVolume(Voice voice, float volume);
    void SetPaused(Voice voice, bool paused);
    void Stop(Voice voice);
    void StopAll();
    bool IsPlaying(Voice voice) const;
    size_t VoiceCount() const { return voices_.size(); }

    // Mixes the next `frames` frames into `out` (frames × 2 samples). The result depends only on the
    // voices and the frames mixed so far, never on how the frames are split into calls.
    void Mix(int16_t* out, size_t frames);

    struct Stats {
        uint64_t frames = 0;         // mixed so far
        float peak = 0;              // the largest |sample| written, 0..1
        uint64_t limitedFrames = 0;  // frames the limiter turned down by more than 0.2 dB
        float deepestGain = 1;       // its smallest gain
        float deepestDuck = 1;       // the music's smallest gain under the effects
    };
    const Stats& GetStats() const { return stats_; }

private:
    struct Slot {
        Voice id = 0;
        AudioClipPtr clip;
        bool loop = false;
        bool paused = false;
        AudioBus bus = AudioBus::Effects;
        float target = 1;     // the volume asked for
        float gain = 1;       // the volume heard, gliding to `target` so that changes never click
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
    };
    Slot* Find(Voice voice);
    const Slot* Find(Voice voice) const;
    // Adds the voice's next `frames` frames into `into`; false once a non-looping clip has ended.
    bool Render(Slot& s, float* into, size_t frames);
    void Master(int16_t* out, size_t frames);

    int rate_;
    Voice next_ = 1;
    std::vector<Slot> voices_;
    std::vector<float> effects_, music_;  // one call's frames, per bus
    float volumeGlide_;                   // per frame

    // The music's duck: follows the effects' level.
    float effectsLevel_ = 0, duck_ = 1;
    float levelRelease_, duckAttack_, duckRelease_;

    // The limiter: the frames of the look-ahead, the gain each needs, their smoothed minimum.
    std::vector<float> delay_;  // kLookAhead + 1 stereo frames
    std::vector<float> need_, smooth_;
    size_t head_ = 0;
    float heldNeed_ = 1;
    int heldFor_ = 0;
    float released_ = 1;
    double smoothSum_;
    float limiterRelease_;
    Stats stats_;
};

}  // namespace engine
