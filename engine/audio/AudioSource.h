#pragma once
// A sound player on a node. The engine keeps its state (playing, paused, position) on its own clock
// and mirrors it to the output, so what a source reports does not depend on the sound card.
// Sources advance only in an engine with an AudioSystem; the app always adds one.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    // Changing the clip stops the source.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return clip_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    void SetVolume(float volume);  // kept in 0..1
    float Volume() const { return volume_; }
    bool playOnAwake = false;  // play when enabled
    // Music gives way under loud effects; set before Play (a voice keeps the bus it started on).
    void SetBus(AudioBus bus) { bus_ = bus; }
    AudioBus Bus() const { return bus_; }

    // Starts the clip from the beginning (a source already playing starts over).
    void Play();
    // Pausing keeps the position; UnPause goes on from there. Stop rewinds.
    void Pause();
    void UnPause();
    void Stop();
    // True from Play until a non-looping clip has played its whole length, or Stop; false while paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return playing_ && paused_; }
    double Time() const { return time_; }  // seconds into the clip

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    // Real seconds of one frame; the frame in which the source started does not count.
    void Advance(double seconds);

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    AudioBus bus_ = AudioBus::Effects;
    bool playing_ = false;
    bool paused_ = false;
    bool justStarted_ = false;
    bool wrapped_ = false;  // looped round during the last advance
    double time_ = 0;
    uint64_t playId_ = 0;  // bumped by every Play, so the output restarts its voice

    // The output's side, kept by the audio system.
    AudioSystem* system_ = nullptr;
    int64_t voice_ = -1;
    uint64_t voicePlayId_ = 0;
    float voiceVolume_ = -1;
    bool voicePaused_ = false;
    bool voiceLoop_ = false;
};

}  // namespace engine
