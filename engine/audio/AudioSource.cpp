/*
 * Keeps the playback state of one source as plain flags and a position, without calling the
 * output. Play, Pause and Stop only change that state; once per frame AudioSystem calls Advance
 * and then mirrors the result to a voice. OnEnable joins the system and OnDisable leaves it, so
 * the system's list of raw pointers holds no source that is gone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {
// Frame times are floats; a clip whose length has played to within this has finished.
constexpr double kEndTolerance = 1e-6;
}  // namespace

// OnDisable normally detaches first and clears system_; this covers a source destroyed while still
// attached.
AudioSource::~AudioSource() {
    if (system_) system_->Detach(this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip object again does not interrupt playback.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // Clamp would let NaN through, and since NaN never equals itself the mirror would resend the
    // volume every frame.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled source on '{}'", NodePtr() ? GetNode().Name() : "");
        return;
    }
    if (!clip_) {
        Log::Warning("AudioSource: nothing to play on '{}': no clip", GetNode().Name());
        return;
    }
    playing_ = true;
    paused_ = false;
    justStarted_ = true;
    time_ = 0;
    // The first Play makes this 1; the audio system uses 0 to mean that no voice has been started.
    ++playId_;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    justStarted_ = false;
    time_ = 0;
}

void AudioSource::Advance(double seconds) {
    wrapped_ = false;
    if (!playing_ || paused_) return;
    // The frame that called Play ends with this Advance, and its time passed mostly before the
    // sound began, so the position stays at 0.
    if (justStarted_) {
        justStarted_ = false;
        return;
    }
    double length = clip_ ? clip_->Length() : 0.0;
    time_ += seconds;
    if (loop_ && length > 0) {
        // With a 1 s clip, 0.9 + 0.25 wraps to 0.15. At 0.9999995 the tolerance already counts as
        // the end, but fmod leaves the value as it is, so the next line resets it to 0.
        if (time_ + kEndTolerance >= length) {
            time_ = std::fmod(time_, length);
            if (length - time_ <= kEndTolerance) time_ = 0;
            wrapped_ = true;
        }
    } else if (time_ + kEndTolerance >= length) {
        Stop();
    }
}

void AudioSource::OnEnable() {
    // Without an AudioSystem the source can still be set playing, but its time stays at 0.
    if (auto* sys = Engine::Get().GetSystem<AudioSystem>()) sys->Attach(this);
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Detach also halts the voice, so the sound ends now and not at the next mirror.
    Stop();
    if (system_) system_->Detach(this);
}

void RegisterAudioSource(TypeRegistry& types) {
    RegisterComponent<AudioSource>(types, "AudioSource", [](auto& r) {
        // Read into a local and passed through the setter, so a failed read leaves the source
        // unchanged and a new clip stops playback.
        r.Custom("clip", [](AudioSource& s, const Json& j, LoadContext& ctx, std::string& err) {
            AudioClipPtr clip;
            if (!FieldCodec<AudioClipPtr>::Read(j, clip, ctx, err)) return false;
            s.SetClip(std::move(clip));
            return true;
        });
        r.Custom("loop", [](AudioSource& s, const Json& j, LoadContext& ctx, std::string& err) {
            bool v = false;
            if (!FieldCodec<bool>::Read(j, v, ctx, err)) return false;
            s.SetLoop(v);
            return true;
        });
        r.Custom("volume", [](AudioSource& s, const Json& j, LoadContext& ctx, std::string& err) {
            float v = 1;
            if (!FieldCodec<float>::Read(j, v, ctx, err)) return false;
            s.SetVolume(v);
            return true;
        });
        r.Field("playOnAwake", &AudioSource::playOnAwake);
    });
}

}  // namespace engine
