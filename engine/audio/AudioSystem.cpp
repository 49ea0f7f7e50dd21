#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    OnShutdown();
}

std::unique_ptr<AudioSystem> AudioSystem::Create(bool headless) {
    if (headless) return std::make_unique<AudioSystem>(std::make_unique<SilentAudioBackend>());
    std::string error;
    auto mixer = OpenMixerBackend(error);
    if (!mixer) {
        Log::Warning("Audio: no sound device could be opened ({}); the game runs without sound", error);
        return std::make_unique<AudioSystem>(std::make_unique<SilentAudioBackend>());
    }
    return std::make_unique<AudioSystem>(std::move(mixer));
}

void AudioSystem::Attach(AudioSource* source) {
    if (source->system_ == this) return;
    if (source->system_) source->system_->Detach(source);
    source->system_ = this;
    sources_.push_back(source);
}

void AudioSystem::Detach(AudioSource* source) {
    if (source->system_ != this) return;
    Silence(*source);
    source->system_ = nullptr;
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::Silence(AudioSource& s) {
    if (s.voice_ != AudioBackend::kNoVoice && backend_) backend_->Stop(s.voice_);
    s.voice_ = AudioBackend::kNoVoice;
    s.voicePlayId_ = 0;
}

void AudioSystem::OnEndFrame() {
    double dt = Engine::Get().time.unscaledDeltaTime;
    for (AudioSource* s : sources_) {
        s->Advance(dt);
        Mirror(*s);
    }
}

void AudioSystem::Mirror(AudioSource& s) {
    bool heard = s.playing_ && s.clip_;
    bool stale = s.voicePlayId_ != s.playId_ || (s.wrapped_ && !s.voiceLoop_);
    if (s.voicePlayId_ != 0 && (!heard || stale)) Silence(s);
    if (!heard) return;
    if (s.voicePlayId_ == 0) {
        // A failed start is not retried: the source plays on unheard, like a full mixer would.
        s.voice_ = backend_->Start(s.clip_, s.loop_, s.volume_);
        s.voicePlayId_ = s.playId_;
        s.voiceVolume_ = s.volume_;
        s.voiceLoop_ = s.loop_;
        s.voicePaused_ = false;
    }
    if (s.voice_ == AudioBackend::kNoVoice) return;
    if (s.voiceVolume_ != s.volume_) {
        backend_->SetVolume(s.voice_, s.volume_);
        s.voiceVolume_ = s.volume_;
    }
    if (s.voicePaused_ != s.paused_) {
        backend_->SetPaused(s.voice_, s.paused_);
        s.voicePaused_ = s.paused_;
    }
}

void AudioSystem::OnShutdown() {
    for (AudioSource* s : sources_) {
        Silence(*s);
        s->system_ = nullptr;
    }
    sources_.clear();
    if (backend_) backend_->Shutdown();
}

}  // namespace engine
