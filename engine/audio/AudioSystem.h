#pragma once
// Advances every live audio source by the real frame time and mirrors the sources to the backend.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioSource;

class AudioSystem : public System {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // Headless: silent. Otherwise SDL2_mixer, or silent with a warning when no device opens.
    static std::unique_ptr<AudioSystem> Create(bool headless);

    AudioBackend& Backend() { return *backend_; }
    size_t SourceCount() const { return sources_.size(); }

    // Step 9: after this frame's destructions, so that only live sources are heard.
    void OnEndFrame() override;
    void OnShutdown() override;

    // Enabled sources join; disabled or destroyed ones leave (and fall silent at once).
    void Attach(AudioSource* source);
    void Detach(AudioSource* source);

private:
    void Mirror(AudioSource& s);
    void Silence(AudioSource& s);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
