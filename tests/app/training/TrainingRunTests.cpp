/*
 * Checks the training switches on two levels: the command line is parsed in process, and the
 * overlay is judged by running the whole program headless twice and comparing one pixel of the two
 * screenshots. The pictures pass through scratch files, which are removed at the end.
 */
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

// The pixel of a PNG, or black when it cannot be read.
SDL_Color PixelOf(const std::string& file, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return c;
    // The fixed format puts red, green, blue and alpha in that byte order on any machine, so px[0]
    // is red whatever the PNG held.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return c;
    if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        // Rows can be padded, so a row is stepped by pitch and not by width times four.
        auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        c = {px[0], px[1], px[2], px[3]};
    }
    SDL_FreeSurface(s);
    return c;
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

// --overlay draws into headless screenshots: the volume legend's first swatch (the hit colour) sits
// at the top right; without the flag the same place shows the scene.
TEST(TrainingRun, TheOverlayIsDrawnIntoScreenshots) {
    std::string with = ScratchPath("overlay_on").string() + ".png";
    std::string without = ScratchPath("overlay_off").string() + ".png";
    ProcessRun r = Shaqi("--scene EndlessModeScene --frames 30 --overlay --screenshot " + with);
    ASSERT_EQ(r.code, 0) << r.out;
    r = Shaqi("--scene EndlessModeScene --frames 30 --screenshot " + without);
    ASSERT_EQ(r.code, 0) << r.out;
    // With no size given the picture is taken as 1280 wide, so both runs are read at x = 1136, y =
    // 17.
    SDL_Color on = PixelOf(with, 1280 - 150 + 6, 8 + 9), off = PixelOf(without, 1280 - 150 + 6, 8 + 9);
    EXPECT_EQ(on.r, 255);
    EXPECT_LT(on.g, 80);
    EXPECT_NE(off.r, on.r);
    std::remove(with.c_str());
    std::remove(without.c_str());
}

}  // namespace
