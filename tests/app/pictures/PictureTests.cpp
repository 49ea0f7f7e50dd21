// The pictures of the scenes against reference pictures kept in golden/, drawn at 640x360 before the
// drawing path was rebuilt for speed (the main menu's after its banded backdrop became smooth
// gradients, its layout moved and its first button came up focused): a faster path must draw the
// same frames. Rasterising may move an edge pixel and lights may round differently, so a few pixels
// may differ and the rest only slightly.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Scratch.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

Picture Load(const fs::path& file) {
    Picture p;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return p;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    if (!c) return p;
    p.w = c->w;
    p.h = c->h;
    p.rgb.resize(size_t(p.w) * p.h * 3);
    for (int y = 0; y < p.h; ++y)
        std::copy_n(static_cast<const uint8_t*>(c->pixels) + size_t(y) * c->pitch, size_t(p.w) * 3,
                    &p.rgb[size_t(y) * p.w * 3]);
    SDL_FreeSurface(c);
    return p;
}

struct Difference {
    double farPixels = 0;  // share of pixels off by more than 24 levels in a channel
    double mean = 0;       // mean of each pixel's largest channel difference
    double block = 0;      // largest difference of 8x8 block means, in any channel
};

Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    size_t far = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int m = 0;
        for (int c = 0; c < 3; ++c) m = std::max(m, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        far += m > 24;
        sum += m;
    }
    size_t n = a.rgb.size() / 3;
    d.farPixels = double(far) / double(n);
    d.mean = sum / double(n);
    for (int by = 0; by + 8 <= a.h; by += 8)
        for (int bx = 0; bx + 8 <= a.w; bx += 8)
            for (int c = 0; c < 3; ++c) {
                double diff = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        size_t i = (size_t(y) * a.w + x) * 3 + c;
                        diff += double(a.rgb[i]) - double(b.rgb[i]);
                    }
                d.block = std::max(d.block, std::fabs(diff) / 64);
            }
    return d;
}

struct Shot {
    const char* name;  // golden/<name>.png
    int frame;
};

struct Session {
    const char* args;
    std::vector<Shot> shots;
};

class Pictures : public testing::TestWithParam<Session> {};

TEST_P(Pictures, MatchTheReferencePictures) {
    const Session& run = GetParam();
    fs::path dir = ScratchPath("pictures");
    fs::create_directories(dir);
    std::string cmd = std::string(SHAQI_BINARY) + " --headless --size 640x360 " + run.args;
    int last = 0;
    for (const Shot& s : run.shots) {
        cmd += " --screenshot-at " + std::to_string(s.frame) + ":" + (dir / s.name).string() + ".png";
        last = std::max(last, s.frame);
    }
    cmd += " --frames " + std::to_string(last) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const Shot& s : run.shots) {
        SCOPED_TRACE(s.name);
        Picture want =
            Load(fs::path(SHAQI_SOURCE_DIR) / "tests/app/pictures/golden" / (std::string(s.name) + ".png"));
        Picture got = Load(dir / (std::string(s.name) + ".png"));
        ASSERT_GT(want.w, 0);
        ASSERT_EQ(got.w, want.w);
        ASSERT_EQ(got.h, want.h);
        Difference d = Compare(want, got);
        EXPECT_LE(d.block, 16) << "an area of the picture changed";
        EXPECT_LE(d.farPixels, 0.005) << "more than a few edge pixels moved";
        EXPECT_LE(d.mean, 1.0);
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, Pictures,
    testing::Values(Session{"--scene MainMenuScene", {{"menu_60", 60}}},
                    Session{"--scene TeachModeScene", {{"teach_240", 240}}},
                    // The bot's fight: the arena, a blow with its sparks, a blue warning light.
                    Session{"--scene EndlessModeScene --bot",
                            {{"endless_300", 300}, {"fight_700", 700}, {"fight_1300", 1300}}}),
    [](const testing::TestParamInfo<Session>& info) {
        std::string n = info.param.shots.front().name;
        return n.substr(0, n.find('_'));
    });

}  // namespace
