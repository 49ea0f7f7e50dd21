#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A clip whose every sample is `value` (the same on both sides of a stereo one, unless `right`).
AudioClipPtr Constant(int16_t value, double seconds, int channels = 1, int rate = kRate, int16_t right = 0) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> s(frames * static_cast<size_t>(channels), value);
    if (channels == 2 && right != 0)
        for (size_t f = 0; f < frames; ++f) s[2 * f + 1] = right;
    return std::make_shared<AudioClip>("Constant", rate, channels, std::move(s));
}

AudioClipPtr Sine(double hz, double amplitude, double seconds, int rate = kRate) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / rate)));
    return std::make_shared<AudioClip>("Sine", rate, 1, std::move(s));
}

// A full-scale square wave: the loudest thing a clip can hold.
AudioClipPtr Square(double hz, double seconds) {
    auto frames = static_cast<size_t>(std::llround(seconds * kRate));
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = std::fmod(hz * i / kRate, 1.0) < 0.5 ? 32767 : -32767;
    return std::make_shared<AudioClip>("Square", kRate, 1, std::move(s));
}

std::vector<int16_t> Mix(Mixer& m, size_t frames) {
    std::vector<int16_t> out(frames * Mixer::kChannels);
    m.Mix(out.data(), frames);
    return out;
}

int PeakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

int16_t Expect(double level) {
    return static_cast<int16_t>(std::lround(level * 32767));
}

}  // namespace

// Voices add up at their volumes, a mono clip on both sides, a stereo one side by side; the output
// follows the voices by the limiter's look-ahead.
TEST(Mixer, AddsVoicesAtTheirVolumes) {
    struct Voice {
        AudioClipPtr clip;
        float volume;
    };
    struct Case {
        const char* what;
        std::vector<Voice> voices;
        double left, right;
    };
    const Case cases[] = {
        {"one mono voice", {{Constant(8192, 1), 0.5f}}, 0.125, 0.125},
        {"two that partly cancel", {{Constant(8192, 1), 1}, {Constant(-4096, 1), 0.5f}}, 0.1875, 0.1875},
        {"a stereo voice", {{Constant(16384, 1, 2, kRate, -8192), 0.5f}}, 0.25, -0.125},
        {"a silent one", {{Constant(16384, 1), 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m(kRate);
        for (auto& v : c.voices) EXPECT_GT(m.Start(v.clip, false, v.volume, AudioBus::Effects), 0);
        auto out = Mix(m, 1000);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[2 * (Mixer::kLookAhead - 1)], 0);
        EXPECT_EQ(out[2 * Mixer::kLookAhead], Expect(c.left));
        EXPECT_EQ(out[2 * 999], Expect(c.left));
        EXPECT_EQ(out[2 * 999 + 1], Expect(c.right));
    }
}

// However loud the voices stack up, no sample passes the ceiling; the gain comes back once they
// have gone, so a quiet sound after a loud one is heard at its own level.
TEST(Mixer, TheLimiterHoldsStackedVoicesUnderTheCeilingAndLetsGoAfter) {
    Mixer m(kRate);
    for (int i = 0; i < 6; ++i) m.Start(Square(110 + 37 * i, 0.5), false, 1, AudioBus::Effects);
    m.Start(Sine(440, 0.25, 3), false, 1, AudioBus::Effects);
    auto loud = Mix(m, kRate / 2);
    const int ceiling = Expect(Mixer::kCeiling);
    EXPECT_LE(PeakOf(loud), ceiling);
    EXPECT_GE(PeakOf(loud, kRate / 4), ceiling * 0.9);  // turned down to the ceiling, not below
    EXPECT_GT(m.GetStats().limitedFrames, 0u);
    EXPECT_LT(m.GetStats().deepestGain, 0.25f);
    auto after = Mix(m, kRate);
    EXPECT_NEAR(PeakOf(after, kRate), Expect(0.25), 33);  // the last half second, back at unity
    EXPECT_EQ(m.GetStats().frames, static_cast<uint64_t>(kRate + kRate / 2));
}

// The device mixes in its buffers and the offline output in frames of any length: both give the
// same samples for the same voices.
TEST(Mixer, HowTheFramesAreSplitDoesNotChangeTheMix) {
    auto mixAll = [](const std::vector<size_t>& sizes) {
        Mixer m(kRate);
        m.Start(Sine(220, 0.6, 2), false, 1, AudioBus::Effects);
        Mixer::Voice music = m.Start(Sine(97, 0.5, 0.5), true, 0.8f, AudioBus::Music);
        m.Start(Square(55, 0.3), false, 0.7f, AudioBus::Effects);  // loud enough for the limiter
        std::vector<int16_t> all;
        size_t next = 0;
        auto mixFor = [&](size_t frames) {
            while (frames > 0) {
                size_t n = std::min(sizes[next++ % sizes.size()], frames);
                auto part = Mix(m, n);
                all.insert(all.end(), part.begin(), part.end());
                frames -= n;
            }
        };
        mixFor(30000);
        m.SetVolume(music, 0.2f);  // between calls, at the same frame in every run
        mixFor(30000);
        return all;
    };
    auto whole = mixAll({60000});
    EXPECT_GT(PeakOf(whole), Expect(0.5));
    EXPECT_EQ(mixAll({1024}), whole);
    EXPECT_EQ(mixAll({1, 7, 367, 1500, 3000, 368}), whole);
}

TEST(Mixer, VoicesEndLoopPauseAndGlideToANewVolume) {
    Mixer m(kRate);
    Mixer::Voice once = m.Start(Constant(8192, 0.01), false, 1, AudioBus::Effects);  // 441 frames
    Mixer::Voice loop = m.Start(Constant(8192, 0.01), true, 1, AudioBus::Effects);
    Mix(m, 440);
    EXPECT_TRUE(m.IsPlaying(once));
    Mix(m, 2);
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(loop));
    EXPECT_EQ(m.VoiceCount(), 1u);

    // A volume change glides over a few milliseconds instead of clicking.
    Mix(m, 1000);  // the end of the other voice has left the look-ahead
    m.SetVolume(loop, 0);
    auto fade = Mix(m, 4410);
    int biggestStep = 0;
    for (size_t f = 1; f < 4410; ++f)
        biggestStep = std::max(biggestStep, std::abs(fade[2 * f] - fade[2 * (f - 1)]));
    EXPECT_LT(biggestStep, 200);
    EXPECT_EQ(fade[2 * 4409], 0);

    // A paused voice keeps its place: it plays on from there, and ends that much later.
    Mixer p(kRate);
    Mixer::Voice v = p.Start(Constant(8192, 0.01), false, 1, AudioBus::Effects);
    Mix(p, 200);
    p.SetPaused(v, true);
    auto held = Mix(p, 1000);
    EXPECT_EQ(held[2 * 999], 0);
    p.SetPaused(v, false);
    Mix(p, 240);
    EXPECT_TRUE(p.IsPlaying(v));
    Mix(p, 2);
    EXPECT_FALSE(p.IsPlaying(v));

    p.Stop(v);  // gone already: no matter
    Mixer::Voice again = p.Start(Constant(8192, 1), false, 1, AudioBus::Effects);
    EXPECT_GT(again, v);
    p.Stop(again);
    EXPECT_EQ(p.VoiceCount(), 0u);
    EXPECT_EQ(p.Start(nullptr, false, 1, AudioBus::Effects), -1);
    EXPECT_EQ(p.Start(Constant(0, 0), false, 1, AudioBus::Effects), -1);
}

// A clip of another rate plays at its own pitch and length, read between its samples.
TEST(Mixer, ClipsOfOtherRatesKeepTheirLengthAndPitch) {
    std::vector<int16_t> ramp = {0, 1000, 2000, 3000};
    Mixer m(kRate);
    Mixer::Voice v =
        m.Start(std::make_shared<AudioClip>("Ramp", kRate / 2, 1, ramp), false, 1, AudioBus::Effects);
    auto out = Mix(m, Mixer::kLookAhead + 8);
    const int16_t* heard = out.data() + 2 * Mixer::kLookAhead;
    const double want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500};  // the last half fades to nothing
    for (int i = 0; i < 8; ++i) EXPECT_EQ(heard[2 * i], Expect(want[i] / 32768)) << i;
    EXPECT_FALSE(m.IsPlaying(v));

    Mixer slow(kRate);
    Mixer::Voice tone = slow.Start(Sine(100, 0.5, 1, 22050), false, 1, AudioBus::Effects);
    Mix(slow, kRate - 10);
    EXPECT_TRUE(slow.IsPlaying(tone));
    Mix(slow, 20);
    EXPECT_FALSE(slow.IsPlaying(tone));
}

// Music gives way under loud effects (never under quiet ones) and comes back after them; effects
// are never turned down for the music.
TEST(Mixer, MusicGivesWayUnderLoudEffects) {
    Mixer m(kRate);
    m.Start(Constant(8192, 10), true, 1, AudioBus::Music);  // 0.25
    auto alone = Mix(m, 4410);
    EXPECT_EQ(alone[2 * 4409], Expect(0.25));
    m.Start(Constant(1638, 0.5), false, 1, AudioBus::Effects);  // 0.05, under the ducking level
    auto quiet = Mix(m, 22050);
    EXPECT_NEAR(quiet[2 * 22049], Expect(0.3), 2);
    EXPECT_EQ(m.GetStats().deepestDuck, 1.0f);
    m.Start(Constant(16384, 0.5), false, 1, AudioBus::Effects);  // 0.5
    auto loud = Mix(m, 22050);
    const double effect = 0.5;
    double music = loud[2 * 11025] / 32767.0 - effect;
    EXPECT_GT(music, 0.25 * 0.45);
    EXPECT_LT(music, 0.25 * 0.55);  // 6 dB down
    auto after = Mix(m, 3 * kRate);
    EXPECT_NEAR(after[2 * (3 * kRate - 1)], Expect(0.25), 80);
}

// ---- the offline output ----

namespace {

std::shared_ptr<AudioClip> ReadBack(const std::string& file) {
    std::string error;
    auto clip = AudioClip::FromWavFile(file, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

}  // namespace

// Each frame's real time is mixed as it passes: a sound started in a frame is heard from that
// frame's end, for its length, and the file is as long as the frames were.
TEST(OfflineAudio, TheFileHoldsWhatTheFramesPlayedAtTheirTimes) {
    auto file = ScratchPath("shaqi_offline.wav");
    struct Case {
        float dt;
        int startFrame, frames;
    };
    for (Case c : {Case{1.0f / 120, 10, 60}, Case{1.0f / 60, 3, 30}, Case{1.0f / 144, 50, 100}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt);
        std::string error;
        OfflineAudioBackend* offline = nullptr;
        std::shared_ptr<AudioClip> heard;
        {
            TestEngine engine;
            auto backend = OpenOfflineBackend(file.string(), error);
            ASSERT_NE(backend, nullptr) << error;
            offline = backend.get();
            engine.Install(SystemSlot::Audio, std::make_unique<AudioSystem>(std::move(backend)));
            auto* source = engine.CreateNode("s")->AddComponent<AudioSource>();
            source->SetClip(Constant(8192, 0.05));
            double startedAt = 0;
            for (int f = 1; f <= c.frames; ++f) {
                if (f == c.startFrame) source->Play();
                engine.RunFrame(c.dt);
                if (f == c.startFrame) startedAt = engine.time.unscaledTime;
            }
            ASSERT_TRUE(offline->Finish(error)) << error;
            heard = ReadBack(file.string());
            ASSERT_NE(heard, nullptr);
            EXPECT_EQ(heard->Channels(), 2);
            EXPECT_EQ(heard->SampleRate(), OfflineAudioBackend::kSampleRate);
            EXPECT_NEAR(static_cast<double>(heard->Frames()),
                        std::round(c.frames * static_cast<double>(c.dt) * kRate), 1);
            const auto& s = heard->Samples();
            size_t first = 0;
            while (first < heard->Frames() && s[2 * first] == 0) ++first;
            EXPECT_NEAR(static_cast<double>(first), std::round(startedAt * kRate) + Mixer::kLookAhead, 1);
            size_t last = first;
            while (last < heard->Frames() && s[2 * last] != 0) ++last;
            EXPECT_EQ(last - first, static_cast<size_t>(std::llround(0.05 * kRate)));
        }
    }
    std::filesystem::remove(file);
}

TEST(OfflineAudio, AFileThatCannotBeWrittenIsRefusedAndAnUnfinishedOneLeavesNothing) {
    std::string error;
    auto missing = ScratchPath("shaqi_no_such_folder") / "out.wav";
    EXPECT_EQ(OpenOfflineBackend(missing.string(), error), nullptr);
    EXPECT_NE(error.find(missing.string() + ": cannot be written"), std::string::npos) << error;

    auto file = ScratchPath("shaqi_offline_unfinished.wav");
    std::filesystem::remove(file);
    {
        TestEngine engine;
        auto backend = OpenOfflineBackend(file.string(), error);
        ASSERT_NE(backend, nullptr) << error;
        engine.Install(SystemSlot::Audio, std::make_unique<AudioSystem>(std::move(backend)));
        engine.RunFrame(1.0f / 120);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path().filename().string().find("shaqi_offline_unfinished.wav.partial"),
                  std::string::npos);
}
