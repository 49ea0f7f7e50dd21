#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    OnShutdown();
}

namespace {
void NoDevice(const std::string& error) {
    Log::Warning("Audio: no sound device could be opened ({}); the game runs without sound", error);
}
}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::Opening(Opener open) {
    auto system = std::make_unique<AudioSystem>(std::make_unique<SilentAudioBackend>());
    system->opener_ = std::move(open);
    return system;
}

std::unique_ptr<AudioSystem> AudioSystem::Create(bool headless) {
    if (headless) return std::make_unique<AudioSystem>(std::make_unique<SilentAudioBackend>());
#ifdef __EMSCRIPTEN__
    // The page has no threads to open it on (and opens no device before the first gesture anyway).
    std::string error;
    auto mixer = OpenMixerBackend(error);
    if (!mixer) {
        NoDevice(error);
        return std::make_unique<AudioSystem>(std::make_unique<SilentAudioBackend>());
    }
    return std::make_unique<AudioSystem>(std::move(mixer));
#else
    return Opening([](std::string& error) { return OpenMixerBackend(error); });
#endif
}

void AudioSystem::BeginOpening() {
    if (!opener_) return;
    // Begun after the first frame, when the other SDL subsystems are up: SDL's own start-up is not
    // made to run on two threads at once.
    opening_ = std::async(std::launch::async, [open = std::move(opener_)]() {
        Opened opened;
        opened.first = open(opened.second);
        return opened;
    });
    opener_ = nullptr;
}

void AudioSystem::TakeOutput() {
    Opened opened = opening_.get();
    if (!opened.first) {
        NoDevice(opened.second);
        return;
    }
    // The silent voices go; the next mirror starts what still plays on the new output.
    for (AudioSource* s : sources_) Silence(*s);
    backend_->Shutdown();
    backend_ = std::move(opened.first);
}

void AudioSystem::WaitForOutput() {
    BeginOpening();
    if (opening_.valid()) TakeOutput();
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
    if (opener_) {
        BeginOpening();
    } else if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        TakeOutput();
    }
    double dt = Engine::Get().time.unscaledDeltaTime;
    // The frame's sound as it was, then this frame's changes: a voice started now is heard from the
    // end of the frame on, as its source's clock counts.
    backend_->Advance(dt);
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
        s.voice_ = backend_->Start(s.clip_, s.loop_, s.volume_, s.bus_);
        if (keepStarted_)
            started_.push_back(
                {s.clip_->Path().empty() ? s.clip_->Name() : s.clip_->Path(), s.volume_, s.bus_});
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

void AudioSystem::KeepStarted(bool keep) {
    keepStarted_ = keep;
    if (!keep) started_.clear();
}

std::vector<AudioSystem::Started> AudioSystem::TakeStarted() {
    return std::exchange(started_, {});
}

void AudioSystem::OnShutdown() {
    opener_ = nullptr;
    if (opening_.valid()) {
        // The device may still be opening: wait for it, so it can be closed.
        Opened opened = opening_.get();
        if (opened.first) opened.first->Shutdown();
    }
    for (AudioSource* s : sources_) {
        Silence(*s);
        s->system_ = nullptr;
    }
    sources_.clear();
    if (backend_) backend_->Shutdown();
}

}  // namespace engine
