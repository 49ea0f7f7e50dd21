// The sound device through SDL's own audio: the engine's voices are mixed in software on the
// device's thread. Clips are converted once to the device's rate and channels.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoftMixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kMaxVoices = 256;

class DeviceBackend : public AudioBackend {
public:
    explicit DeviceBackend(const SDL_AudioSpec& spec) : spec_(spec), mixer_(spec.channels, kMaxVoices) {}
    ~DeviceBackend() override { Shutdown(); }

    // The device is opened with the mixer's data as its callback's, so the callback only runs once
    // the backend exists.
    bool Open(std::string& error) {
        SDL_AudioSpec want = spec_;
        want.callback = Callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
        if (device_ == 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::string Name() const override { return "SDL audio"; }

    Voice Start(const AudioClipPtr& clip, bool loop, float volume) override {
        if (device_ == 0 || !clip || clip->Frames() == 0) return kNoVoice;
        const SoftMixer::Sound* sound = SoundFor(clip);
        if (!sound) return kNoVoice;
        SDL_LockAudioDevice(device_);
        Voice v = mixer_.Start(*sound, loop, volume);
        SDL_UnlockAudioDevice(device_);
        if (v == kNoVoice && !warnedFull_) {
            Log::Warning("Audio: all {} voices are busy; some sounds are not heard", kMaxVoices);
            warnedFull_ = true;
        }
        return v;
    }

    void SetVolume(Voice v, float volume) override {
        Locked([&] { mixer_.SetVolume(v, volume); });
    }
    void SetPaused(Voice v, bool paused) override {
        Locked([&] { mixer_.SetPaused(v, paused); });
    }
    void Stop(Voice v) override {
        Locked([&] { mixer_.Stop(v); });
    }

    void Shutdown() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for the callback to return
        device_ = 0;
        sounds_.clear();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    struct Converted {
        AudioClipPtr clip;  // kept alive while its samples may play
        std::vector<int16_t> samples;
    };

    template <class F>
    void Locked(F&& f) {
        if (device_ == 0) return;
        SDL_LockAudioDevice(device_);
        f();
        SDL_UnlockAudioDevice(device_);
    }

    static void SDLCALL Callback(void* self, Uint8* stream, int len) {
        auto* b = static_cast<DeviceBackend*>(self);
        size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * b->spec_.channels);
        b->mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    // One that is already in the device's format plays from the clip's own samples.
    const SoftMixer::Sound* SoundFor(const AudioClipPtr& clip) {
        if (auto it = sounds_.find(clip.get()); it != sounds_.end()) return &it->second;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()), clip->SampleRate(),
                              AUDIO_S16SYS, spec_.channels, spec_.freq) < 0) {
            Log::Error("Audio: cannot convert clip '{}' for the device: {}", clip->Name(), SDL_GetError());
            return nullptr;
        }
        SoftMixer::Sound sound;
        if (cvt.needed) {
            auto converted = std::make_shared<Converted>();
            converted->clip = clip;
            size_t bytes = clip->Samples().size() * sizeof(int16_t);
            std::vector<Uint8> data(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
            SDL_memcpy(data.data(), clip->Samples().data(), bytes);
            cvt.len = static_cast<int>(bytes);
            cvt.buf = data.data();
            if (SDL_ConvertAudio(&cvt) < 0) {
                Log::Error("Audio: cannot convert clip '{}' for the device: {}", clip->Name(),
                           SDL_GetError());
                return nullptr;
            }
            converted->samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
            SDL_memcpy(converted->samples.data(), data.data(), converted->samples.size() * sizeof(int16_t));
            sound.samples = converted->samples.data();
            sound.frames = converted->samples.size() / spec_.channels;
            sound.owner = std::move(converted);
        } else {
            sound.samples = clip->Samples().data();
            sound.frames = clip->Frames();
            sound.owner = clip;
        }
        return &sounds_.emplace(clip.get(), std::move(sound)).first->second;
    }

    SDL_AudioSpec spec_;
    SoftMixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool warnedFull_ = false;
    std::map<const AudioClip*, SoftMixer::Sound> sounds_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // A short buffer keeps hits tight against the picture; SDL converts to whatever the device takes.
    SDL_AudioSpec spec{};
    spec.freq = 44100;
    spec.format = AUDIO_S16SYS;
    spec.channels = 2;
    spec.samples = 1024;
    auto backend = std::make_unique<DeviceBackend>(spec);
    if (!backend->Open(error)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return backend;
}

}  // namespace engine
