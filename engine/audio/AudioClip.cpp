#include "engine/audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/EngineState.h"
#include "engine/core/Log.h"
#include "engine/core/PathContainment.h"

namespace engine {

namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct ClipCache {
    std::map<std::string, AudioClipPtr> clips;
};
std::map<std::string, AudioClipPtr>& Cache() {
    return EngineStateOrStandIn<ClipCache>().clips;
}

// Resource paths stay inside the resource root.
bool SafeResourcePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, std::string name,
                                              std::string& error) {
    const uint8_t* d = bytes.data();
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* chunk = d + pos;
        size_t size = Le32(chunk + 4);
        size_t body = pos + 8;
        if (size > n - body) {
            // A truncated data chunk still plays what is there; any other cut chunk is broken.
            if (std::memcmp(chunk, "data", 4) != 0) {
                error =
                    "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end";
                return nullptr;
            }
            size = n - body;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "the format chunk is too short";
                return nullptr;
            }
            format = Le16(d + body);
            channels = Le16(d + body + 2);
            rate = static_cast<int>(Le32(d + body + 4));
            bits = Le16(d + body + 14);
            if (format == 0xFFFE && size >= 26) format = Le16(d + body + 24);  // extensible: the sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + body;
            dataSize = size;
        }
        pos = body + size + (size & 1);
    }
    if (!haveFormat) {
        error = "no format chunk";
        return nullptr;
    }
    if (!data) {
        error = "no data chunk";
        return nullptr;
    }
    if (format != 1 || bits != 16) {
        error = "unsupported sample format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits); clips are 16-bit PCM";
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return nullptr;
    }
    if (rate < 8000 || rate > 192000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return nullptr;
    }
    size_t frameBytes = 2 * static_cast<size_t>(channels);
    std::vector<int16_t> samples((dataSize / frameBytes) * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le16(data + 2 * i));
    return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open '" + file + "'";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = FromWav(bytes, std::filesystem::path(file).stem().string(), error);
    if (!clip) error = "'" + file + "': " + error;
    return clip;
}

AudioClipPtr AudioClips::Load(const std::string& path, std::string& error) {
    if (!SafeResourcePath(path)) {
        error = "'" + path + "' is not a resource path inside the resource root";
        return nullptr;
    }
    std::string root = Audio::ResourceRoot();
    std::string key = root + '\n' + path;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::filesystem::path file = std::filesystem::path(root) / path;
    if (file.extension() != ".wav") file += ".wav";
    if (!ResolvesInside(root, file)) {
        error = "'" + path + "' leads outside the resource root";
        return nullptr;
    }
    std::string why;
    auto clip = AudioClip::FromWavFile(file.string(), why);
    if (!clip) {
        error = "cannot load audio clip '" + path + "': " + why;
        return nullptr;
    }
    clip->SetPath(path);
    cache[key] = clip;
    return clip;
}

AudioClipPtr AudioClips::Load(const std::string& path) {
    std::string error;
    auto clip = Load(path, error);
    if (!clip) Log::Error("{}", error);
    return clip;
}

void AudioClips::Clear() {
    Cache().clear();
}
size_t AudioClips::Count() {
    return Cache().size();
}

}  // namespace engine
