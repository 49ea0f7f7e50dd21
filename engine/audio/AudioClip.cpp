/*
 * Turns 16-bit PCM WAV data into AudioClip objects and shares them by resource path.
 * AudioClips::Load vets the path, looks in the cache, and on a miss has FromWavFile read and
 * decode the file. FromWavFile and FromWav both rely on ParseWav, which checks the chunks and
 * reports where the samples lie without copying them. Failures come back as null with a reason
 * that gains context on the way up; only the one-argument Load logs it.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/EngineState.h"
#include "engine/core/Log.h"
#include "engine/core/PathContainment.h"

namespace engine {

namespace {

// The top byte is widened before its shift because a value of 0x80 or more would not fit a signed
// int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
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
    // Rejects absolute paths and backslashes, which some platforms treat as separators.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    // Whole components are compared, so "a..b" passes while "a/../b" is refused even though it
    // would end up inside.
    for (auto& part : std::filesystem::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

namespace {

struct WavLayout {
    int channels = 0, rate = 0;
    size_t dataOffset = 0, samples = 0;  // where the PCM data starts, and its interleaved sample count
};

// Writes `out` only on success. The error text names no file, because the bytes may not come from
// one; FromWavFile adds the name.
bool ParseWav(const uint8_t* d, size_t n, WavLayout& out, std::string& error) {
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false, haveData = false;
    size_t dataOffset = 0, dataSize = 0;
    size_t pos = 12;
    // Starts after the 12-byte header and needs 8 bytes for a chunk's tag and size; a shorter tail
    // is ignored.
    while (pos + 8 <= n) {
        const uint8_t* chunk = d + pos;
        size_t size = Le32(chunk + 4);
        size_t body = pos + 8;
        // Comparing with the remaining bytes avoids overflow in body + size, and n - body cannot
        // go below zero because of the loop condition.
        if (size > n - body) {
            // A truncated data chunk still plays what is there; any other cut chunk is broken.
            if (std::memcmp(chunk, "data", 4) != 0) {
                error =
                    "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end";
                return false;
            }
            size = n - body;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "the format chunk is too short";
                return false;
            }
            format = Le16(d + body);
            channels = Le16(d + body + 2);
            // A rate too large for int turns negative here and fails the range check below.
            rate = static_cast<int>(Le32(d + body + 4));
            bits = Le16(d + body + 14);
            // The sub-format starts 24 bytes into the chunk, hence the minimum of 26. A shorter
            // chunk keeps 0xFFFE and is refused as unsupported.
            if (format == 0xFFFE && size >= 26) format = Le16(d + body + 24);  // extensible: the sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            haveData = true;
            dataOffset = body;
            dataSize = size;
        }
        // Chunks are padded to an even length: a size of 5 advances 6 bytes. Without the skip, the
        // next tag would be read one byte early.
        pos = body + size + (size & 1);
    }
    // Checked after the walk, so the format and data chunks may come in either order; if one
    // repeats, the last wins.
    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    if (format != 1 || bits != 16) {
        error = "unsupported sample format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits); clips are 16-bit PCM";
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 8000 || rate > 192000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    size_t frameBytes = 2 * static_cast<size_t>(channels);
    out.channels = channels;
    out.rate = rate;
    out.dataOffset = dataOffset;
    // Only whole frames count. Ten bytes of stereo data hold two 4-byte frames, so 4 samples, and
    // the last 2 bytes are dropped. An empty data chunk yields a valid clip of zero length.
    out.samples = (dataSize / frameBytes) * static_cast<size_t>(channels);
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, std::string name,
                                              std::string& error) {
    WavLayout wav;
    if (!ParseWav(bytes.data(), bytes.size(), wav, error)) return nullptr;
    const uint8_t* data = bytes.data() + wav.dataOffset;
    std::vector<int16_t> samples(wav.samples);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Le16(data + 2 * i));
    return std::make_shared<AudioClip>(std::move(name), wav.rate, wav.channels, std::move(samples));
}

// The file is read once into the buffer that becomes the clip's samples: the music is several
// megabytes, and a second copy of it would be most of the game's peak memory.
std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::string& file, std::string& error) {
    // Opened at the end so that tellg gives the file size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open '" + file + "'";
        return nullptr;
    }
    std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || !in) {
        error = "'" + file + "': cannot be read";
        return nullptr;
    }
    const size_t n = static_cast<size_t>(size);
    // Rounded up so that an odd size fits: 7 bytes need 4 samples. The buffer holds the whole file
    // first, headers included.
    std::vector<int16_t> buffer((n + 1) / 2);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    // An empty file skips the read and is refused by ParseWav as having no header.
    if (n > 0 && !in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(n))) {
        error = "'" + file + "': cannot be read";
        return nullptr;
    }
    WavLayout wav;
    if (!ParseWav(bytes, n, wav, error)) {
        error = "'" + file + "': " + error;
        return nullptr;
    }
    // Sample i moves from byte dataOffset + 2i to byte 2i: forwards, never over bytes still unread.
    for (size_t i = 0; i < wav.samples; ++i)
        buffer[i] = static_cast<int16_t>(Le16(bytes + wav.dataOffset + 2 * i));
    // Cuts off the tail, which still holds raw file bytes after the samples moved down.
    buffer.resize(wav.samples);
    return std::make_shared<AudioClip>(std::filesystem::path(file).stem().string(), wav.rate, wav.channels,
                                       std::move(buffer));
}

AudioClipPtr AudioClips::Load(const std::string& path, std::string& error) {
    if (!SafeResourcePath(path)) {
        error = "'" + path + "' is not a resource path inside the resource root";
        return nullptr;
    }
    std::string root = Audio::ResourceRoot();
    // The root is part of the key, so changing it does not return clips loaded from the old one.
    std::string key = root + '\n' + path;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::filesystem::path file = std::filesystem::path(root) / path;
    // Appends rather than replaces, so "hit.v2" becomes "hit.v2.wav". "hit" and "hit.wav" reach
    // the same file but are cached as two clips.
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
    // The path is set while the clip is still mutable; callers receive it as const. Failures are
    // not cached, so a later Load tries the file again.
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

// Clips still held elsewhere stay alive, but loading their path again creates a separate object.
void AudioClips::Clear() {
    Cache().clear();
}
size_t AudioClips::Count() {
    return Cache().size();
}

}  // namespace engine
