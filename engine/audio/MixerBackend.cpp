// SDL2_mixer output: one mixer channel per playing voice, grown on demand.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 64;
constexpr int kMaxChannels = 256;

// How often each channel has finished (by itself or halted); the mixer calls this on its own thread.
// A voice remembers the count it started at, so a channel reused by a later voice is never touched.
std::array<std::atomic<uint32_t>, kMaxChannels> g_finished{};

void SDLCALL ChannelFinished(int channel) {
    if (channel >= 0 && channel < kMaxChannels) g_finished[channel].fetch_add(1);
}

class MixerBackend : public AudioBackend {
public:
    MixerBackend(int rate, Uint16 format, int channels)
        : rate_(rate), format_(format), deviceChannels_(channels) {
        channels_ = Mix_AllocateChannels(kFirstChannels);
        Mix_ChannelFinished(ChannelFinished);
    }
    ~MixerBackend() override { Shutdown(); }

    std::string Name() const override { return "SDL2_mixer"; }

    Voice Start(const AudioClipPtr& clip, bool loop, float volume) override {
        if (!open_ || !clip || clip->Frames() == 0) return kNoVoice;
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) return kNoVoice;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 && channels_ < kMaxChannels) {
            channels_ = Mix_AllocateChannels(std::min(kMaxChannels, channels_ * 2));
            ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        }
        if (ch < 0 || ch >= kMaxChannels) {
            if (ch >= kMaxChannels) Mix_HaltChannel(ch);
            if (!warnedFull_)
                Log::Warning("Audio: all {} mixer channels are busy; some sounds are not heard", channels_);
            warnedFull_ = true;
            return kNoVoice;
        }
        // Clips are far longer than a mixer buffer, so the voice cannot have ended in between.
        uint32_t generation = g_finished[ch].load();
        Mix_Volume(ch, ToMixVolume(volume));
        return (static_cast<Voice>(generation) << 16) | ch;
    }

    void SetVolume(Voice v, float volume) override {
        if (int ch = Live(v); ch >= 0) Mix_Volume(ch, ToMixVolume(volume));
    }
    void SetPaused(Voice v, bool paused) override {
        if (int ch = Live(v); ch >= 0) paused ? Mix_Pause(ch) : Mix_Resume(ch);
    }
    void Stop(Voice v) override {
        if (int ch = Live(v); ch >= 0) Mix_HaltChannel(ch);
    }

    void Shutdown() override {
        if (!open_) return;
        open_ = false;
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    struct Entry {
        AudioClipPtr clip;        // kept alive while its chunk may play
        std::vector<Uint8> data;  // the converted samples; empty when the chunk plays the clip's own
        Mix_Chunk* chunk = nullptr;
    };

    static int ToMixVolume(float v) {
        return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
    }

    int Live(Voice v) const {
        if (!open_ || v < 0) return -1;
        int ch = static_cast<int>(v & 0xFFFF);
        uint32_t generation = static_cast<uint32_t>(v >> 16);
        if (ch >= kMaxChannels || g_finished[ch].load() != generation) return -1;
        return ch;
    }

    // Clips are converted once to the device's format; one already in it plays from its own samples.
    Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()), clip->SampleRate(),
                              format_, static_cast<Uint8>(deviceChannels_), rate_) < 0) {
            Log::Error("Audio: cannot convert clip '{}' for the device: {}", clip->Name(), SDL_GetError());
            return nullptr;
        }
        Entry e;
        e.clip = clip;
        size_t bytes = clip->Samples().size() * sizeof(int16_t);
        Uint8* samples = nullptr;
        if (cvt.needed) {
            e.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
            if (bytes > 0) SDL_memcpy(e.data.data(), clip->Samples().data(), bytes);
            cvt.len = static_cast<int>(bytes);
            cvt.buf = e.data.data();
            if (SDL_ConvertAudio(&cvt) < 0) {
                Log::Error("Audio: cannot convert clip '{}' for the device: {}", clip->Name(),
                           SDL_GetError());
                return nullptr;
            }
            e.data.resize(static_cast<size_t>(cvt.len_cvt));
            samples = e.data.data();
            bytes = e.data.size();
        } else {
            // The mixer only reads a chunk's samples, and the entry keeps the clip alive.
            samples = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->Samples().data()));
        }
        e.chunk = Mix_QuickLoad_RAW(samples, static_cast<Uint32>(bytes));
        if (!e.chunk) {
            Log::Error("Audio: cannot prepare clip '{}': {}", clip->Name(), Mix_GetError());
            return nullptr;
        }
        Mix_Chunk* chunk = e.chunk;
        chunks_.emplace(clip.get(), std::move(e));
        return chunk;
    }

    int rate_;
    Uint16 format_;
    int deviceChannels_;
    int channels_ = 0;
    bool open_ = true;
    bool warnedFull_ = false;
    std::map<const AudioClip*, Entry> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // A short buffer keeps hits tight against the picture.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return std::make_unique<MixerBackend>(rate, format, channels);
}

}  // namespace engine
