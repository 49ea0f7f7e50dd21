/*
 * Renders JSON recipes through the synth and checks the samples, the sequenced voices and the
 * error texts, then checks the game's built clips against the recipes they share a name with.
 * Recipe() and ErrorOf() serve the tests: the first turns a bare name into a recipe path, the
 * second turns a refused recipe into its message. Most tests stand alone and work on sounds held
 * in memory. The last one also changes the engine's resource root, which is shared state, so it
 * saves the old root first and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/audio/Audio.h"
#include "support/Scratch.h"
#include "tools/synth/Synth.h"

namespace {

// The name comes without an extension; a name that already had one would end up with two.
std::string Recipe(const std::string& name) {
    return std::string(SHAQI_SOURCE_DIR) + "/assets/Audio/Recipes/" + name + ".json";
}

// An accepted recipe gives an empty string, so a search for a non-empty message in it fails as it
// should. Exceptions other than RecipeError pass through to the test framework.
std::string ErrorOf(const synth::Json& recipe) {
    try {
        synth::Render(recipe);
    } catch (const synth::RecipeError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Synth, RendersARecipeToItsLengthWithinFullScale) {
    synth::Sound s = synth::RenderFile(Recipe("BladeHit1"));
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.channels, 1);
    // The longest voice is the metal tick: 0.2 s held, 0.01 s release.
    EXPECT_EQ(s.Frames(), static_cast<size_t>(std::llround(0.21 * 44100)));
    for (float x : s.samples) ASSERT_LE(std::abs(x), 1.0f);
    synth::Level l = synth::Measure(s);
    // Peak normalisation: -1 dB is 10^(-1/20), about 0.891 of full scale.
    EXPECT_NEAR(synth::ToDb(l.peak), -1.0, 0.01);
    // The peak alone would also pass for a lone spike in near silence; -30 dB asks for an rms
    // above about 0.032.
    EXPECT_GT(synth::ToDb(l.rms), -30.0);
    // The same recipe gives the same sound on every build.
    EXPECT_EQ(synth::RenderFile(Recipe("BladeHit1")).samples, s.samples);
}

TEST(Synth, WavFilesRoundTripThroughTheEngine) {
    synth::Sound s = synth::RenderFile(Recipe("BtnClick"));
    auto file = ScratchPath("shaqi_synth_click.wav");
    synth::WriteWav(s, file.string());
    std::string error;
    auto clip = engine::AudioClip::FromWavFile(file.string(), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->Frames(), s.Frames());
    EXPECT_EQ(clip->SampleRate(), 44100);
    // Writing rounds each float to 16 bits, so a sample may come back slightly off; the tolerance
    // is two 16-bit steps, about 0.00006.
    for (size_t i = 0; i < s.samples.size(); ++i)
        ASSERT_NEAR(clip->Samples()[i] / 32767.0, s.samples[i], 2.0 / 32767);
    std::filesystem::remove(file);
}

// A loop is rendered past its end and the overhang laid over its start, so a note still sounding
// at the end carries on across the seam instead of breaking off.
TEST(Synth, LoopsWrapTheirTailOntoTheirStart) {
    // The voice starts at 0.7 s, holds for 0.5 s and releases for 0.05 s, so it ends at 1.25 s. In
    // a loop of 1 s the last 0.25 s has to land on the start.
    auto recipe = synth::Json::parse(R"({"duration": 1.0, "loop": true, "voices": [
        {"osc": "sine", "start": 0.7, "length": 0.5, "freq": 110, "env": {"a": 0.01, "d": 0, "s": 1, "r": 0.05}}]})");
    synth::Sound s = synth::Render(recipe);
    ASSERT_EQ(s.Frames(), 44100u);
    // The steepest slope of a sine is 2 * pi * freq * peak per second; divided by the rate it is
    // the largest step between two neighbouring samples, here about 0.0157 times the peak. A seam
    // within that step is no rougher than the wave itself.
    const double biggestStep = 2 * 3.14159265 * 110 / 44100 * synth::Measure(s).peak;
    EXPECT_LE(std::abs(s.samples.front() - s.samples.back()), biggestStep * 1.01);
    synth::Sound head = s;
    // 4410 frames are the first 0.1 s, well inside the 0.2 s of overhang that is still held at
    // full level. A steady sine with a peak of 0.891 has an rms of about 0.63, so 0.5 leaves room.
    head.samples.resize(4410);
    EXPECT_GT(synth::Measure(head).rms, 0.5);  // the overhang sounds from the first sample
    // With no loop and no duration the length comes from the voice: 1.25 s, or 55125 frames. The
    // first sample is then zero, since nothing sounds before 0.7 s.
    recipe["loop"] = false;
    recipe.erase("duration");
    synth::Sound cut = synth::Render(recipe);
    EXPECT_EQ(cut.Frames(), static_cast<size_t>(1.25 * 44100));  // without a loop the voice runs out
    EXPECT_EQ(cut.samples.front(), 0.0f);
}

// Degrees walk the scale and wrap by octaves; '-' holds, '.' rests; steps follow the tempo.
TEST(Synth, SequencerPlacesNotesOnTheScaleAndTheBeat) {
    // The scale has five steps, so degree 5 is degree 0 an octave up (200 Hz), and degree -1 is
    // the last step an octave down: 10 - 12 = -2 semitones. "0+2!" is a chord of two voices with
    // an accent, which raises the gain from 0.5 to 0.625. The bar line takes no step, so the tune
    // is 8 steps long.
    auto music = synth::Json::parse(R"({
        "tempo": 120, "scale": {"root": 100, "steps": [0, 3, 5, 7, 10]},
        "instruments": {"lead": {"osc": "sine", "gain": 0.5}, "drum": [{"osc": "noise"}, {"osc": "sine", "freq": 60}]},
        "patterns": {"tune": {"instrument": "lead", "notes": "0 - 2 . | 5 -1 0+2! .", "legato": 1},
                     "beat": {"instrument": "drum", "hits": "X.o.", "steps": 8}},
        "sections": [{"bars": 1, "play": ["tune", "beat"]}]})");
    double length = 0;
    auto voices = synth::Sequence(music, 1, length);
    EXPECT_DOUBLE_EQ(length, 2.0);  // one bar of four beats at 120 a minute
    // A quarter of a beat: 0.5 s / 4. The bar holds 16 steps, so each 8-step pattern plays twice.
    const double step = 0.125;
    struct Want {
        double start, freq, length, gain;
    };
    std::vector<Want> tune = {
        {0, 100, 2 * step, 0.5},      {2 * step, 100 * std::pow(2, 5 / 12.0), step, 0.5},
        {4 * step, 200, step, 0.5},   {5 * step, 100 * std::pow(2, -2 / 12.0), step, 0.5},
        {6 * step, 100, step, 0.625}, {6 * step, 100 * std::pow(2, 5 / 12.0), step, 0.625}};
    // Runs on past the tune's voices, which come first, so that the loop after it starts at the
    // drum's.
    size_t n = 0;
    for (int repeat = 0; repeat < 2; ++repeat)
        for (auto& w : tune) {
            ASSERT_LT(n, voices.size());
            auto& v = voices[n++];
            EXPECT_DOUBLE_EQ(v["start"].get<double>(), w.start + repeat * 8 * step);
            EXPECT_NEAR(v["freq"].get<double>(), w.freq, 1e-9);
            EXPECT_DOUBLE_EQ(v["length"].get<double>(), w.length);
            EXPECT_DOUBLE_EQ(v["gain"].get<double>(), w.gain);
        }
    // Two layered hits per beat pattern round (loud then soft), the pattern padded to 8 steps.
    std::vector<std::pair<double, double>> hits;
    for (; n < voices.size(); ++n)
        hits.push_back({voices[n]["start"].get<double>(), voices[n]["gain"].get<double>()});
    // "X.o." hits on steps 0 and 2, then again on 8 and 10 in the second round. Each hit appears
    // twice because the drum is a list of two layers. The starts are multiples of 0.125, which
    // doubles hold exactly, so they can be compared for equality.
    std::vector<std::pair<double, double>> want = {{0, 1},           {0, 1},          {2 * step, 0.4},
                                                   {2 * step, 0.4},  {8 * step, 1},   {8 * step, 1},
                                                   {10 * step, 0.4}, {10 * step, 0.4}};
    EXPECT_EQ(hits, want);
    EXPECT_EQ(voices.back()["freq"], 60);  // drums keep their own pitch
}

TEST(Synth, BadRecipesNameThePlace) {
    // The extra text is spliced in after the length, so it has to begin with a comma.
    auto voice = [](const char* extra) {
        return synth::Json::parse(std::string(R"({"voices": [{"osc": "sine", "length": 0.1)") + extra +
                                  "}]}");
    };
    struct Case {
        synth::Json recipe;
        std::string message;
    };
    // Places are named by their path with indices from 0: in the freq case the second key goes
    // back from 0.2 s to 0.1 s, hence freq[1].
    std::vector<Case> cases = {
        {voice(R"(, "lenght": 2)"), "voices[0]: unknown key \"lenght\""},
        {synth::Json::parse(R"({"voices": [{"osc": "kazoo"}]})"),
         "voices[0].osc: unknown oscillator \"kazoo\""},
        {voice(R"(, "freq": [[0.2, 100], [0.1, 200]])"), "voices[0].freq[1]: keys must be in time order"},
        {voice(R"(, "filter": {"type": "comb", "freq": 100})"),
         "voices[0].filter.type: unknown filter type \"comb\""},
        {voice(R"(, "gain": 0)"), "recipe: renders silence"},
        {synth::Json::parse(R"({"voices": []})"), "recipe: has no voices and no music"},
        {synth::Json::parse(R"({"channels": 6, "voices": [{"osc": "sine"}]})"), "channels: must be 1 or 2"},
        {synth::Json::parse(R"({"music": {"instruments": {"a": {"osc": "sine"}},
            "patterns": {"p": {"instrument": "a", "notes": "0 x"}}, "sections": []}})"),
         "music.patterns.p.notes: \"x\" is not a degree"},
        {synth::Json::parse(R"({"music": {"instruments": {"a": {"osc": "sine"}},
            "patterns": {"p": {"instrument": "a", "hits": "X"}}, "sections": [{"bars": 1, "play": ["q"]}]}})"),
         "music.sections[0].play: no pattern \"q\""},
    };
    for (auto& c : cases) {
        std::string error = ErrorOf(c.recipe);
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nwant: " << c.message;
    }
}

// ---- the game's sounds, as built ----

TEST(Audio, EveryGameSoundHasARecordAndItsClipsLoad) {
    namespace fs = std::filesystem;
    std::string root = SHAQI_TEST_ASSETS;
    std::map<std::string, std::string> want = {
        {"BGM/DemoBGM", "BGM"},    {"FX/FootStep", "FX"},        {"FX/PlayerVoice", "FX"},
        {"FX/Dodge", "FX"},        {"FX/SwitchWeapon", "FX"},    {"FX/Recover", "FX"},
        {"FX/BladeHit", "FX"},     {"FX/AddBladeHit", "FX"},     {"FX/LegAttack", "FX"},
        {"FX/ParrySuccess", "FX"}, {"FX/ParryWhiteLight", "FX"}, {"FX/ParryRedLight", "FX"},
        {"FX/BreakShaQi", "FX"},   {"FX/EnemyDie", "FX"},        {"FX/MissionFinished", "FX"},
        {"FX/BtnClick", "FX"},     {"FX/SwingLight", "FX"},      {"FX/SwingHeavy", "FX"}};
    std::set<std::string> several = {"FX/FootStep",    "FX/PlayerVoice", "FX/BladeHit",
                                     "FX/AddBladeHit", "FX/SwingLight",  "FX/SwingHeavy"};
    // Compared as whole sets, so a record with no entry in the table fails just as a missing one
    // does.
    std::set<std::string> found;
    for (const char* dir : {"BGM", "FX"})
        for (auto& e : fs::directory_iterator(fs::path(root) / "Audio" / dir))
            found.insert(std::string(dir) + "/" + e.path().stem().string());
    std::set<std::string> names;
    for (auto& [n, t] : want) names.insert(n);
    EXPECT_EQ(found, names);

    std::string previous = engine::Audio::ResourceRoot();
    engine::Audio::SetResourceRoot(root);
    for (auto& [name, type] : want) {
        SCOPED_TRACE(name);
        std::ifstream in(fs::path(root) / "Audio" / (name + ".json"));
        auto j = synth::Json::parse(in);
        ASSERT_EQ(j["record"], "AudioSO");
        auto& f = j["fields"];
        // The four are type, isLoop, audioVolume and clips, all read below; a fifth field would
        // fail here.
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f["type"], type);
        bool loops = name == "BGM/DemoBGM" || name == "FX/FootStep";
        EXPECT_EQ(f["isLoop"].get<bool>(), loops);
        float volume = f["audioVolume"].get<float>();
        EXPECT_TRUE(volume > 0 && volume <= 1);
        ASSERT_TRUE(f["clips"].is_array());
        EXPECT_GE(f["clips"].size(), several.count(name) ? 2u : 1u);
        for (auto& path : f["clips"]) {
            auto clip = engine::AudioClips::Load(path.get<std::string>());
            ASSERT_NE(clip, nullptr) << path;
            EXPECT_EQ(clip->SampleRate(), 44100);
            // Normalised to its recipe's peak (-1 dBFS unless it asks for headroom) and never clipped.
            int peak = 0, atTop = 0;
            // Widened to int before abs, since -32768 has no positive counterpart in 16 bits.
            for (int16_t s : clip->Samples()) {
                peak = std::max(peak, std::abs(static_cast<int>(s)));
                atTop += std::abs(static_cast<int>(s)) >= 32767;
            }
            // A clip's file name is also its recipe's name, and its path is stored without an
            // extension.
            std::ifstream recipe(Recipe(fs::path(path.get<std::string>()).filename().string()));
            double target = synth::Json::parse(recipe).value("peak", -1.0);
            // At the default of -1 dB the peak sits near 29204. A silent clip gives minus infinity
            // here and fails.
            EXPECT_NEAR(20 * std::log10(peak / 32767.0), target, 0.1) << path;
            EXPECT_EQ(atTop, 0) << path;
            if (type == "BGM") {
                EXPECT_GE(clip->Length(), 45.0);
                EXPECT_EQ(clip->Channels(), 2);
            } else {
                EXPECT_LT(clip->Length(), 3.0);
            }
        }
    }
    engine::Audio::SetResourceRoot(previous);
    engine::AudioClips::Clear();
}
