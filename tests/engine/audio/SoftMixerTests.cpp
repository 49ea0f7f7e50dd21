#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/SoftMixer.h"

using namespace engine;

namespace {

// A sound of the given interleaved samples, owned by the returned sound.
SoftMixer::Sound MakeSound(std::vector<int16_t> samples, size_t channels = 1) {
    auto data = std::make_shared<std::vector<int16_t>>(std::move(samples));
    return {data, data->data(), data->size() / channels};
}

std::vector<int16_t> Mix(SoftMixer& m, size_t frames, size_t channels) {
    std::vector<int16_t> out(frames * channels, 123);
    m.Mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(Audio, SoftMixerSumsScalesAndHoldsToTheRange) {
    SoftMixer m(1, 8);
    m.Start(MakeSound({1000, 2000, 30000, -30000}), false, 1.0f);
    SoftMixer::Voice half = m.Start(MakeSound({1000, 1000, 30000, -30000}), false, 0.5f);
    EXPECT_EQ(Mix(m, 4, 1), (std::vector<int16_t>{1500, 2500, 32767, -32768}));
    EXPECT_FALSE(m.Playing(half));                          // both ended with their last frame
    EXPECT_EQ(Mix(m, 2, 1), (std::vector<int16_t>{0, 0}));  // silence, not what the buffer held
}

TEST(Audio, SoftMixerVoicesLoopPauseAndNeverAnswerForALaterVoice) {
    SoftMixer m(2, 1);
    // Stereo: frames of (left, right).
    SoftMixer::Voice loop = m.Start(MakeSound({1, -1, 2, -2, 3, -3}, 2), true, 1.0f);
    EXPECT_EQ(Mix(m, 2, 2), (std::vector<int16_t>{1, -1, 2, -2}));
    EXPECT_EQ(Mix(m, 3, 2), (std::vector<int16_t>{3, -3, 1, -1, 2, -2}));  // wraps across calls
    m.SetPaused(loop, true);
    EXPECT_EQ(Mix(m, 1, 2), (std::vector<int16_t>{0, 0}));
    m.SetPaused(loop, false);
    EXPECT_EQ(Mix(m, 1, 2), (std::vector<int16_t>{3, -3}));  // resumes where it stood
    m.SetVolume(loop, 0);
    EXPECT_EQ(Mix(m, 1, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(m.Start(MakeSound({5, 5}, 2), false, 1.0f), SoftMixer::kNoVoice);  // the only slot is busy
    m.Stop(loop);
    EXPECT_FALSE(m.Playing(loop));

    SoftMixer::Voice next = m.Start(MakeSound({7, 7, 7, 7}, 2), false, 1.0f);
    ASSERT_NE(next, SoftMixer::kNoVoice);
    EXPECT_NE(next, loop);  // the same slot, a new voice
    m.Stop(loop);
    m.SetPaused(loop, true);
    m.SetVolume(loop, 0);
    EXPECT_TRUE(m.Playing(next));
    EXPECT_EQ(Mix(m, 1, 2), (std::vector<int16_t>{7, 7}));
}

TEST(Audio, SoftMixerRefusesEmptySounds) {
    SoftMixer m(1, 4);
    EXPECT_EQ(m.Start(MakeSound({}), false, 1.0f), SoftMixer::kNoVoice);
    EXPECT_EQ(m.Start(SoftMixer::Sound{}, true, 1.0f), SoftMixer::kNoVoice);
    EXPECT_EQ(m.Busy(), 0u);
}
