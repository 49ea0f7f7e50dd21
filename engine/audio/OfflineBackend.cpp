/*
 * Renders the engine's mix into a 16-bit stereo PCM WAV file as time is fed to it. Opening writes
 * a header with placeholder sizes, Advance mixes and appends the frames that have fallen due, and
 * Finish puts the real sizes in the header and commits the file, while Shutdown abandons a file
 * that was not finished. The open_ flag ties these together: it is set once the header is down,
 * and Advance does nothing without it.
 */
#include "engine/audio/OfflineBackend.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Low byte first by shifting, so the file is the same whatever the host's byte order.
void Le32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void Le16(std::string& b, uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}

// The most frames a WAV file's 32-bit sizes can hold (6.7 hours); later ones are not kept.
constexpr uint64_t kMaxFrames = (std::numeric_limits<uint32_t>::max() - 36) / (2 * Mixer::kChannels);

}  // namespace

std::unique_ptr<OfflineAudioBackend> OpenOfflineBackend(const std::string& file, std::string& error) {
    auto backend = std::make_unique<OfflineAudioBackend>();
    if (!backend->file_.Open(file, error)) return nullptr;
    // Sizes unknown until the end, as streamed WAV files have them; set right when the file is done.
    if (!backend->file_.Write(OfflineAudioBackend::Header(std::numeric_limits<uint32_t>::max() - 36))) {
        backend->file_.Commit(error);
        return nullptr;
    }
    backend->open_ = true;
    return backend;
}

// The first size counts all that follows its own field: the 36 remaining header bytes and the
// samples. It must fit 32 bits, which kMaxFrames ensures.
std::string OfflineAudioBackend::Header(uint32_t dataBytes) {
    std::string h;
    h += "RIFF";
    Le32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    Le32(h, 16);
    Le16(h, 1);
    Le16(h, Mixer::kChannels);
    Le32(h, kSampleRate);
    Le32(h, kSampleRate * Mixer::kChannels * 2);
    Le16(h, Mixer::kChannels * 2);
    Le16(h, 16);
    h += "data";
    Le32(h, dataBytes);
    return h;
}

AudioBackend::Voice OfflineAudioBackend::Start(const AudioClipPtr& clip, bool loop, float volume,
                                               AudioBus bus) {
    Voice v = mixer_.Start(clip, loop, volume, bus);
    return v < 0 ? kNoVoice : v;
}

void OfflineAudioBackend::Advance(double seconds) {
    // Written as a negation so that a NaN is refused along with zero and negative times.
    if (!open_ || !(seconds > 0)) return;
    elapsed_ += seconds;
    // Rounds the total time, not each step, so fractions never pile up: steps of 1/144 s are
    // 306.25 frames each, and four of them give 1225 frames rather than 1224.
    const auto due = std::min(kMaxFrames, static_cast<uint64_t>(std::llround(elapsed_ * kSampleRate)));
    if (due <= written_) return;
    const size_t frames = static_cast<size_t>(due - written_);
    buffer_.resize(frames * Mixer::kChannels);
    mixer_.Mix(buffer_.data(), frames);
    std::string bytes;
    bytes.reserve(buffer_.size() * 2);
    for (int16_t s : buffer_) Le16(bytes, static_cast<uint16_t>(s));
    file_.Write(bytes);
    written_ = due;
}

bool OfflineAudioBackend::Finish(std::string& error) {
    if (!open_) {
        error = file_.Path() + ": cannot be written (already finished)";
        return false;
    }
    open_ = false;
    mixer_.StopAll();
    // A file that cannot be rewound (a pipe) keeps the streamed sizes.
    if (file_.CanRewrite()) file_.WriteAt(0, Header(static_cast<uint32_t>(written_ * Mixer::kChannels * 2)));
    return file_.Commit(error);
}

void OfflineAudioBackend::Shutdown() {
    if (open_) file_.Abandon();
    open_ = false;
    mixer_.StopAll();
}

}  // namespace engine
