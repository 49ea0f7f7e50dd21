#pragma once
// The build-time sound synthesiser: JSON recipes in, sample buffers (and WAV files) out.
//
// A recipe is a list of voices mixed together, each an oscillator (sine, triangle, square, saw,
// noise, pluck) with pitch curves, an ADSR envelope, filters, formants and drive; an optional
// "music" block sequences instrument voices from patterns on a scale. The mix then goes through the
// master chain (compressor, echo, reverb), is wrapped round for loops and normalised to a peak.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

using Json = nlohmann::json;

// A recipe that cannot be rendered; the message names the place in the recipe.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws a RecipeError that names where in the recipe it went wrong.
[[noreturn]] inline void Fail(const std::string& where, const std::string& what) {
    throw RecipeError(where.empty() ? what : where + ": " + what);
}

struct Sound {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, within [-1, 1]
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Length() const { return static_cast<double>(Frames()) / sampleRate; }
};

Sound Render(const Json& recipe);
Sound RenderFile(const std::string& path);  // the file's name is used in messages
// 16-bit PCM; throws std::runtime_error when the file cannot be written.
void WriteWav(const Sound& sound, const std::string& path);

struct Level {
    double peak = 0;  // largest |sample|
    double rms = 0;
};
Level Measure(const Sound& sound);
double ToDb(double linear);

// The music block's notes as voice recipes (start, length, freq and gain filled in from the
// instrument templates); `length` receives the song's length in seconds.
std::vector<Json> Sequence(const Json& music, uint32_t seed, double& length);

}  // namespace synth
