/*
 * Mixes a fixed number of voices into interleaved 16-bit output, without a sound device. Start
 * claims a free slot and returns a handle that the other calls resolve through Find. Mix adds up
 * the unpaused slots and frees each non-looping one when its sound ends. Nothing here locks, so
 * the caller must keep Mix from overlapping the other calls.
 */
#include "engine/audio/SoftMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Fixed point with 256 as full volume: 0.5 gives 128.
int32_t Gain(float volume) {
    if (!(volume > 0)) return 0;  // NaN too
    return static_cast<int32_t>(std::lround(std::min(volume, 1.0f) * 256.0f));
}

}  // namespace

SoftMixer::SoftMixer(int channels, size_t maxVoices) : channels_(std::max(1, channels)), slots_(maxVoices) {}

// A handle is the generation shifted left by 16, plus the slot index. Generation 3 in slot 2 is
// 196610; once Free raises the generation to 4, that handle finds nothing, even if the slot is in
// use again.
SoftMixer::Slot* SoftMixer::Find(Voice v) {
    if (v < 0) return nullptr;
    size_t slot = static_cast<size_t>(v & 0xFFFF);
    if (slot >= slots_.size()) return nullptr;
    Slot& s = slots_[slot];
    return s.active && s.generation == static_cast<uint32_t>(v >> 16) ? &s : nullptr;
}

const SoftMixer::Slot* SoftMixer::Find(Voice v) const {
    return const_cast<SoftMixer*>(this)->Find(v);
}

void SoftMixer::Free(Slot& s) {
    s.active = false;
    s.sound = {};
    ++s.generation;
}

SoftMixer::Voice SoftMixer::Start(Sound sound, bool loop, float volume) {
    // Mix relies on this: a looping sound of zero frames would never fill the buffer.
    if (!sound.samples || sound.frames == 0) return kNoVoice;
    // The index must fit the handle's low 16 bits.
    for (size_t i = 0; i < slots_.size() && i <= 0xFFFF; ++i) {
        Slot& s = slots_[i];
        if (s.active) continue;
        s.sound = std::move(sound);
        s.at = 0;
        s.gain = Gain(volume);
        s.loop = loop;
        s.paused = false;
        s.active = true;
        return (static_cast<Voice>(s.generation) << 16) | static_cast<Voice>(i);
    }
    return kNoVoice;
}

void SoftMixer::SetVolume(Voice v, float volume) {
    if (Slot* s = Find(v)) s->gain = Gain(volume);
}

void SoftMixer::SetPaused(Voice v, bool paused) {
    if (Slot* s = Find(v)) s->paused = paused;
}

void SoftMixer::Stop(Voice v) {
    if (Slot* s = Find(v)) Free(*s);
}

bool SoftMixer::Playing(Voice v) const {
    return Find(v) != nullptr;
}

size_t SoftMixer::Busy() const {
    return static_cast<size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; }));
}

void SoftMixer::Mix(int16_t* out, size_t frames) {
    const size_t ch = static_cast<size_t>(channels_);
    sum_.assign(frames * ch, 0);
    for (Slot& s : slots_) {
        if (!s.active || s.paused) continue;
        size_t done = 0;
        while (done < frames && s.active) {
            // Runs to the end of the buffer or the sound, whichever is nearer. A looping 300-frame
            // sound at frame 200 fills 512 frames as 100, 300 and 112.
            size_t n = std::min(frames - done, s.sound.frames - s.at);
            // Samples are taken to have the mixer's own channel count.
            const int16_t* src = s.sound.samples + s.at * ch;
            int32_t* dst = sum_.data() + done * ch;
            for (size_t k = 0; k < n * ch; ++k) dst[k] += src[k] * s.gain;
            done += n;
            s.at += n;
            if (s.at >= s.sound.frames) {
                if (s.loop)
                    s.at = 0;
                else
                    Free(s);
            }
        }
    }
    // Clamped only after all voices are added, so loud voices of opposite sign can cancel; 30000 +
    // 30000 at full gain becomes 32767.
    for (size_t k = 0; k < frames * ch; ++k)
        out[k] = static_cast<int16_t>(std::clamp(sum_[k] / 256, -32768, 32767));
}

}  // namespace engine
