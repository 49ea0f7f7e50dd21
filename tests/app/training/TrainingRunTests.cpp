#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/AppOptions.h"
#include "support/RunShaqi.h"
#include "support/Scratch.h"

namespace {

// Whether a PNG holds a solid block of 10x8 pixels of the hit volumes' colour (the legend's first
// swatch; the volumes themselves are drawn as outlines and pale fills).
bool HasHitSwatch(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    auto hit = [s](int x, int y) {
        auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return px[0] == 255 && px[1] < 80 && px[2] < 80;
    };
    bool found = false;
    for (int y = 0; y + 8 <= s->h && !found; ++y)
        for (int x = 0; x + 10 <= s->w && !found; ++x) {
            bool block = true;
            for (int dy = 0; dy < 8 && block; ++dy)
                for (int dx = 0; dx < 10 && block; ++dx) block = hit(x + dx, y + dy);
            found = block;
        }
    SDL_FreeSurface(s);
    return found;
}

TEST(TrainingRun, OptionsAreCheckedLikeTheOthers) {
    // An exitCode of -1 marks a line that must be accepted; 2 is the code expected for a refused
    // skill, NaN included.
    struct Case {
        std::vector<const char*> argv;
        int exitCode;
    } cases[] = {
        {{"shaqi", "--bot", "--bot-skill", "0.4", "--overlay"}, -1},
        {{"shaqi", "--bot-skill", "1.5"}, 2},
        {{"shaqi", "--bot-skill", "nan"}, 2},
        {{"shaqi", "--bot-skill", "-0.1"}, 2},
    };
    for (auto& c : cases) {
        app::AppOptions o;
        auto r = app::ParseCommandLine(int(c.argv.size()), c.argv.data(), o);
        if (c.exitCode < 0) {
            EXPECT_EQ(r.kind, app::ParseResult::Kind::Run) << r.err;
            EXPECT_TRUE(o.bot && o.overlay);
            EXPECT_FLOAT_EQ(o.botSkill, 0.4f);
        } else {
            EXPECT_EQ(r.exitCode, c.exitCode) << c.argv[2];
        }
    }
}

// --overlay draws into headless screenshots: the volume legend's first swatch (the hit colour) is
// there; without the flag it is not.
TEST(TrainingRun, TheOverlayIsDrawnIntoScreenshots) {
    std::string with = ScratchPath("overlay_on").string() + ".png";
    std::string without = ScratchPath("overlay_off").string() + ".png";
    ProcessRun r = Shaqi("--scene EndlessModeScene --frames 30 --overlay --screenshot " + with);
    ASSERT_EQ(r.code, 0) << r.out;
    r = Shaqi("--scene EndlessModeScene --frames 30 --screenshot " + without);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(HasHitSwatch(with));
    EXPECT_FALSE(HasHitSwatch(without));
    std::remove(with.c_str());
    std::remove(without.c_str());
}

}  // namespace
