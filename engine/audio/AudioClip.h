#pragma once
// Sound data: a decoded WAV file, and the cache that loads clips by resource path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // Builds a clip from the bytes of a WAV file (16-bit PCM, 1 or 2 channels); null with `error`
    // set when the data is not such a file.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string name,
                                              std::string& error);
    static std::shared_ptr<AudioClip> FromWavFile(const std::string& file, std::string& error);

    const std::string& Name() const { return name_; }  // the file name without extension
    const std::string& Path() const { return path_; }  // the resource path it was loaded by, if any
    void SetPath(std::string path) { path_ = std::move(path); }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    double Length() const { return sampleRate_ > 0 ? static_cast<double>(Frames()) / sampleRate_ : 0.0; }
    const std::vector<int16_t>& Samples() const { return samples_; }  // interleaved

private:
    std::string name_;
    std::string path_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Clips by resource path ("Audio/Clips/BladeHit1" is <root>/Audio/Clips/BladeHit1.wav), loaded once
// and shared. A failed load logs an error naming the path and returns null.
class AudioClips {
public:
    static AudioClipPtr Load(const std::string& path);
    static AudioClipPtr Load(const std::string& path, std::string& error);  // no log; the reason in `error`
    static void Clear();
    static size_t Count();
};

// An audio clip field in data: its resource path, or null for none.
template <>
struct FieldCodec<AudioClipPtr> {
    static bool Read(const Json& j, AudioClipPtr& v, LoadContext&, std::string& err) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return detail::TypeError(err, "an audio clip path", j);
        v = AudioClips::Load(j.get<std::string>(), err);
        return v != nullptr;
    }
};

}  // namespace engine
