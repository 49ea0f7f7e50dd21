#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr size_t kChunk = 1024;  // frames mixed at a time
constexpr size_t kWindow = Mixer::kLookAhead + 1;

// The share of the way a one-pole glide moves each frame to settle in about `seconds`.
float Glide(double seconds, int rate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

// The effects' level above which the music gives way, and how far it gives way at most (-6 dB).
constexpr float kDuckFrom = 0.1f;
constexpr float kDuckFloor = 0.5f;

}  // namespace

Mixer::Mixer(int sampleRate)
    : rate_(std::max(8000, sampleRate)),
      effects_(kChunk * kChannels),
      music_(kChunk * kChannels),
      volumeGlide_(Glide(0.005, rate_)),
      levelRelease_(static_cast<float>(std::exp(-1.0 / (0.15 * rate_)))),
      duckAttack_(Glide(0.01, rate_)),
      duckRelease_(Glide(0.4, rate_)),
      delay_(kWindow * kChannels, 0.0f),
      need_(kWindow, 1.0f),
      smooth_(kWindow, 1.0f),
      smoothSum_(static_cast<double>(kWindow)),
      limiterRelease_(Glide(0.1, rate_)) {}

Mixer::Voice Mixer::Start(const AudioClipPtr& clip, bool loop, float volume, AudioBus bus) {
    if (!clip || clip->Frames() == 0 || clip->SampleRate() <= 0) return -1;
    Slot s;
    s.id = next_++;
    s.clip = clip;
    s.loop = loop;
    s.bus = bus;
    s.target = s.gain = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    s.step = static_cast<double>(clip->SampleRate()) / rate_;
    voices_.push_back(std::move(s));
    return voices_.back().id;
}

Mixer::Slot* Mixer::Find(Voice voice) {
    for (auto& s : voices_)
        if (s.id == voice) return &s;
    return nullptr;
}

const Mixer::Slot* Mixer::Find(Voice voice) const {
    for (auto& s : voices_)
        if (s.id == voice) return &s;
    return nullptr;
}

void Mixer::SetVolume(Voice voice, float volume) {
    if (Slot* s = Find(voice)) s->target = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
}

void Mixer::SetPaused(Voice voice, bool paused) {
    if (Slot* s = Find(voice)) s->paused = paused;
}

void Mixer::Stop(Voice voice) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [voice](const Slot& s) { return s.id == voice; }),
        voices_.end());
}

void Mixer::StopAll() {
    voices_.clear();
}

bool Mixer::IsPlaying(Voice voice) const {
    return Find(voice) != nullptr;
}

bool Mixer::Render(Slot& s, float* into, size_t frames) {
    const std::vector<int16_t>& samples = s.clip->Samples();
    const size_t length = s.clip->Frames();
    const size_t right = s.clip->Channels() == 2 ? 1 : 0;
    const size_t stride = static_cast<size_t>(s.clip->Channels());
    const double end = static_cast<double>(length);
    constexpr float kScale = 1.0f / 32768.0f;
    for (size_t f = 0; f < frames; ++f) {
        if (s.position >= end) {
            if (!s.loop) return false;
            s.position = std::fmod(s.position, end);
        }
        s.gain += (s.target - s.gain) * volumeGlide_;
        const size_t i = static_cast<size_t>(s.position);
        const double frac = s.position - static_cast<double>(i);
        float l = samples[i * stride], r = samples[i * stride + right];
        if (frac > 0) {
            // Between two frames of a clip of another rate: the line between them.
            const size_t j = i + 1 < length ? i + 1 : 0;
            const bool past = i + 1 >= length && !s.loop;
            const float l1 = past ? 0.0f : samples[j * stride],
                        r1 = past ? 0.0f : samples[j * stride + right];
            const auto t = static_cast<float>(frac);
            l += (l1 - l) * t;
            r += (r1 - r) * t;
        }
        const float g = s.gain * kScale;
        into[2 * f] += l * g;
        into[2 * f + 1] += r * g;
        s.position += s.step;
    }
    return true;
}

void Mixer::Mix(int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kChunk);
        std::fill(effects_.begin(), effects_.begin() + static_cast<std::ptrdiff_t>(2 * n), 0.0f);
        std::fill(music_.begin(), music_.begin() + static_cast<std::ptrdiff_t>(2 * n), 0.0f);
        for (size_t i = 0; i < voices_.size();) {
            Slot& s = voices_[i];
            if (s.paused || Render(s, s.bus == AudioBus::Music ? music_.data() : effects_.data(), n)) {
                ++i;
            } else {
                voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        Master(out, n);
        out += 2 * n;
        frames -= n;
    }
}

void Mixer::Master(int16_t* out, size_t frames) {
    for (size_t f = 0; f < frames; ++f) {
        const float el = effects_[2 * f], er = effects_[2 * f + 1];
        // The music gives way while the effects are loud, quickly, and comes back slowly.
        const float level = std::max(std::abs(el), std::abs(er));
        effectsLevel_ = level > effectsLevel_ ? level : effectsLevel_ * levelRelease_;
        const float duckTo =
            effectsLevel_ > kDuckFrom ? std::max(kDuckFloor, std::sqrt(kDuckFrom / effectsLevel_)) : 1.0f;
        duck_ += (duckTo - duck_) * (duckTo < duck_ ? duckAttack_ : duckRelease_);
        const float l = el + music_[2 * f] * duck_, r = er + music_[2 * f + 1] * duck_;

        // The limiter. Each frame needs a gain that brings it to the ceiling; the gain applied to a
        // frame as it leaves the look-ahead is the average, over the window ending now, of the
        // smallest need within the window before each: every one of those is at most the leaving
        // frame's need, so no frame exceeds the ceiling, and the gain glides rather than jumps.
        const float peak = std::max(std::abs(l), std::abs(r));
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
        const size_t oldest = (head_ + 1) % kWindow;
        delay_[2 * head_] = l;
        delay_[2 * head_ + 1] = r;
        need_[head_] = need;
        if (need <= heldNeed_) {
            heldNeed_ = need;
            heldFor_ = kLookAhead;
        } else if (heldFor_ > 0) {
            --heldFor_;
        } else {
            // The held minimum has left the window: the window's own, the newest of equals.
            heldNeed_ = 2;
            for (size_t age = 0; age < kWindow; ++age) {
                const float v = need_[(head_ + kWindow - age) % kWindow];
                if (v < heldNeed_) {
                    heldNeed_ = v;
                    heldFor_ = kLookAhead - static_cast<int>(age);
                }
            }
        }
        released_ = heldNeed_ < released_ ? heldNeed_ : released_ + (heldNeed_ - released_) * limiterRelease_;
        smoothSum_ += static_cast<double>(released_) - smooth_[head_];
        smooth_[head_] = released_;
        const float gain = std::min(1.0f, static_cast<float>(smoothSum_ / kWindow));
        float ol = delay_[2 * oldest] * gain, orr = delay_[2 * oldest + 1] * gain;
        head_ = (head_ + 1) % kWindow;

        ol = std::clamp(ol, -1.0f, 1.0f);
        orr = std::clamp(orr, -1.0f, 1.0f);
        out[2 * f] = static_cast<int16_t>(std::lround(ol * 32767.0f));
        out[2 * f + 1] = static_cast<int16_t>(std::lround(orr * 32767.0f));
        stats_.peak = std::max({stats_.peak, std::abs(ol), std::abs(orr)});
        if (gain < 0.98f) ++stats_.limitedFrames;
        stats_.deepestGain = std::min(stats_.deepestGain, gain);
        stats_.deepestDuck = std::min(stats_.deepestDuck, duck_);
    }
    stats_.frames += frames;
}

}  // namespace engine
