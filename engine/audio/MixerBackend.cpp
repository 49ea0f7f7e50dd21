// The sound device: SDL2_mixer opens it in the mix's own format and asks for samples through its
// music hook, which the engine's mixer fills. SDL2_mixer's channels are not used: they sum in 16 bits
// and clip, where the engine's mix has headroom and a limiter.
#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Mixer.h"

namespace engine {

namespace {

constexpr int kRate = 44100;
// A short buffer keeps hits tight against the picture.
constexpr int kBufferFrames = 1024;

class MixerBackend : public AudioBackend {
public:
    MixerBackend() { Mix_HookMusic(&MixerBackend::Fill, this); }
    ~MixerBackend() override { Shutdown(); }

    std::string Name() const override { return "SDL2_mixer"; }

    Voice Start(const AudioClipPtr& clip, bool loop, float volume, AudioBus bus) override {
        std::lock_guard lock(mutex_);
        if (!open_) return kNoVoice;
        Voice v = mixer_.Start(clip, loop, volume, bus);
        return v < 0 ? kNoVoice : v;
    }
    void SetVolume(Voice v, float volume) override {
        std::lock_guard lock(mutex_);
        mixer_.SetVolume(v, volume);
    }
    void SetPaused(Voice v, bool paused) override {
        std::lock_guard lock(mutex_);
        mixer_.SetPaused(v, paused);
    }
    void Stop(Voice v) override {
        std::lock_guard lock(mutex_);
        mixer_.Stop(v);
    }

    void Shutdown() override {
        {
            std::lock_guard lock(mutex_);
            if (!open_) return;
            open_ = false;
            mixer_.StopAll();
        }
        // Waits for a fill under way; none comes after.
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    // On the device's thread.
    static void SDLCALL Fill(void* self, Uint8* stream, int len) {
        auto* backend = static_cast<MixerBackend*>(self);
        std::lock_guard lock(backend->mutex_);
        backend->mixer_.Mix(reinterpret_cast<int16_t*>(stream),
                            static_cast<size_t>(len) / (sizeof(int16_t) * Mixer::kChannels));
    }

    std::mutex mutex_;
    Mixer mixer_{kRate};
    bool open_ = true;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Exactly the mix's format: SDL converts for the hardware when it differs.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, Mixer::kChannels, kBufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>();
}

}  // namespace engine
