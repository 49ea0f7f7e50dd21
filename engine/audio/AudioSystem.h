#pragma once
// Advances every live audio source by the real frame time and mirrors the sources to the backend.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioSource;

class AudioSystem : public System {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // Opens an output; null with `error` set when there is none.
    using Opener = std::function<std::unique_ptr<AudioBackend>(std::string& error)>;
    // Silent until `open` has opened the output on a thread of its own, begun after the first frame:
    // finding a sound device takes a tenth of a second, which the first frame need not wait for.
    // The sources playing when the output arrives are heard from then on (from their start).
    static std::unique_ptr<AudioSystem> Opening(Opener open);
    // Headless: silent. Otherwise SDL2_mixer (once opened), or silent with a warning when no device
    // opens.
    static std::unique_ptr<AudioSystem> Create(bool headless);
    // Waits for an output still opening and takes it (or, when none opened, the warning).
    void WaitForOutput();

    AudioBackend& Backend() { return *backend_; }
    size_t SourceCount() const { return sources_.size(); }

    // Step 9: after this frame's destructions, so that only live sources are heard.
    void OnEndFrame() override;
    void OnShutdown() override;

    // Enabled sources join; disabled or destroyed ones leave (and fall silent at once).
    void Attach(AudioSource* source);
    void Detach(AudioSource* source);

    // The sounds sent to the output, kept while asked for (traces read them frame by frame).
    struct Started {
        std::string clip;  // its resource path, else its name
        float volume;
        AudioBus bus;
    };
    void KeepStarted(bool keep);
    std::vector<Started> TakeStarted();

private:
    using Opened = std::pair<std::unique_ptr<AudioBackend>, std::string>;
    void BeginOpening();
    void TakeOutput();
    void Mirror(AudioSource& s);
    void Silence(AudioSource& s);

    std::unique_ptr<AudioBackend> backend_;
    Opener opener_;  // until the opening begins
    std::future<Opened> opening_;
    std::vector<AudioSource*> sources_;
    bool keepStarted_ = false;
    std::vector<Started> started_;
};

}  // namespace engine
