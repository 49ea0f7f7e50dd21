#pragma once
// Mixes voices of 16-bit sounds, already in the output's rate and channel count, into 16-bit frames.
// It knows no device: the output calls Mix from its own thread and guards every other call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class SoftMixer {
public:
    // A voice is its slot and the slot's generation: a slot that a later voice reuses never
    // answers to the earlier one.
    using Voice = int64_t;
    static constexpr Voice kNoVoice = -1;

    struct Sound {
        std::shared_ptr<const void> owner;  // keeps the samples alive while a voice plays them
        const int16_t* samples = nullptr;   // interleaved, `channels` per frame
        size_t frames = 0;
    };

    SoftMixer(int channels, size_t maxVoices);

    // kNoVoice when every slot plays or the sound is empty.
    Voice Start(Sound sound, bool loop, float volume);
    void SetVolume(Voice v, float volume);
    void SetPaused(Voice v, bool paused);
    void Stop(Voice v);
    bool Playing(Voice v) const;
    size_t Busy() const;

    // Writes `frames` frames: the sum of the playing voices, held to the 16-bit range.
    void Mix(int16_t* out, size_t frames);

private:
    struct Slot {
        Sound sound;
        size_t at = 0;     // the next frame
        int32_t gain = 0;  // 1.0 is 256
        bool loop = false, paused = false, active = false;
        uint32_t generation = 0;
    };
    Slot* Find(Voice v);
    const Slot* Find(Voice v) const;
    static void Free(Slot& s);

    int channels_;
    std::vector<Slot> slots_;
    std::vector<int32_t> sum_;
};

}  // namespace engine
