// The contact sheet of an animated template, drawn from a small skeleton in a temporary root.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/AppOptions.h"
#include "app/ClipSheet.h"
#include "engine/core/Engine.h"
#include "support/Scratch.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using engine::Rect;

namespace {

// Fighter: Body (with a Head), ArmR hanging from the shoulder, Blade at the hand (off until the
// swing switches it on).
const char* kFighter = R"({"name": "Fighter", "components": [{"type": "AnimationPlayer",
  "fields": {"clips": ["Character/Clips/Idle", "Character/Clips/Swing"]}}],
  "children": [{"name": "Body", "components": [{"type": "Sprite", "fields": {"size": [0.8, 1.6], "color": "#22222a"}}],
    "children": [
      {"name": "Head", "position": [0, 1.1], "components": [{"type": "Sprite", "fields": {"shape": "Circle", "size": [0.6, 0.6], "color": "#22222a"}}]},
      {"name": "ArmR", "position": [0.25, 0.6], "components": [{"type": "Sprite", "fields": {"size": [0.22, 1], "pivot": [0.5, 1], "color": "#3a3a44"}}],
       "children": [{"name": "Blade", "position": [0, -1], "active": false,
                     "components": [{"type": "Sprite", "fields": {"size": [0.08, 1.3], "pivot": [0.5, 1], "color": "#a0b0c8"}}]}]}]}]})";

// No track here touches the blade, so this clip's row must come out without bars.
const char* kIdle = R"({"length": 1, "loop": true,
  "tracks": [{"bone": "Body", "scaleY": [[0, 1], [0.5, 0.94, "easeInOut"], [1, 1, "easeInOut"]]},
             {"bone": "Body/ArmR", "rotation": [[0, 0], [0.5, 8], [1, 0]]}]})";

const char* kSwing = R"({"length": 0.6,
  "tracks": [{"bone": "Body/ArmR", "rotation": [[0, 0], [0.15, 160, "easeInOut"], [0.3, -70], [0.6, -20, "easeInOut"]]},
             {"bone": "Body", "position": [[0, 0, 0], [0.3, 0.3, 0], [0.6, 0, 0]]},
             {"bone": "Body/ArmR/Blade", "active": [[0.2, true], [0.4, false]]}]})";

// The written sheet read back as pixels: rows from the top, packed without gaps, four bytes each.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& file) {
        SDL_Surface* s = IMG_Load(file.c_str());
        if (!s) return false;
        // Whatever format the file decodes to, this fixes the byte order as red, green, blue,
        // alpha, which the colour checks on the bytes from At depend on.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        // Freed before the result is checked, so a failed conversion does not leak the loaded
        // surface.
        SDL_FreeSurface(s);
        if (!c) return false;
        w = c->w, h = c->h;
        rgba.resize(size_t(w) * h * 4);
        // Copied row by row because a surface's pitch may be larger than its width times four; one
        // copy of the whole block would then shift every row after the first.
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgba[size_t(y) * w * 4], static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                        size_t(w) * 4);
        SDL_FreeSurface(c);
        return true;
    }
    // There is no range check: x must lie in [0, w) and y in [0, h). In a picture 1280 wide, (2,
    // 1) is pixel 1282, at byte 5128.
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
    // Pixels of `r` far from the paper colour of the frames: what the skeleton covers.
    int Inked(const Rect& r) const {
        // The three channel differences are added, and a sum above 60 counts as ink. The body
        // colour #22222a differs from the paper by 183 + 178 + 157 = 518, while a faint tint of
        // the paper stays below the limit.
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x)
                if (std::abs(At(x, y)[0] - 0xd9) + std::abs(At(x, y)[1] - 0xd4) +
                        std::abs(At(x, y)[2] - 0xc7) >
                    60)
                    ++n;
        return n;
    }
    // Compares the two areas from their own top left corners, over the size of `a`, so `b` must
    // have at least that much picture to its right and below. Alpha is ignored, and the first
    // unequal pixel ends the search.
    bool Differ(const Rect& a, const Rect& b) const {
        for (int y = 0; y < int(a.h); ++y)
            for (int x = 0; x < int(a.w); ++x)
                if (std::memcmp(At(int(a.x) + x, int(a.y) + y), At(int(b.x) + x, int(b.y) + y), 3) != 0)
                    return true;
        return false;
    }
};

// Gives each test a resource root named after it, holding the same small templates and clips, and
// removes it at the end.
class ClipSheet : public testing::Test {
protected:
    void SetUp() override {
        root = ScratchPath("shaqi_sheet_" +
                           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that stopped before TearDown may have left files here, and an old picture would
        // spoil the checks on which files exist.
        fs::remove_all(root);
        Write("Character/Fighter", kFighter);
        Write("Character/Clips/Idle", kIdle);
        Write("Character/Clips/Swing", kSwing);
        // Has a sprite but no AnimationPlayer, for the failure case that needs a valid template
        // with nothing to play.
        Write("Character/Statue", R"({"name": "Statue", "components": [{"type": "Sprite"}]})");
    }
    void TearDown() override { fs::remove_all(root); }
    // Takes a resource path without its extension and makes the folders above it:
    // "Character/Clips/Idle" becomes Character/Clips/Idle.json below the root.
    void Write(const std::string& path, const std::string& text) {
        fs::path f = root / (path + ".json");
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    // Draws one sheet with a fresh engine. A height of 0 names no height, and the test that uses
    // it compares the picture with the height in the result.
    app::ClipSheetResult Sheet(const std::string& templatePath, const std::string& out, int w = 1280,
                               int h = 0) {
        TestEngine e;
        app::ClipSheetOptions o;
        o.templatePath = templatePath;
        o.out = out;
        o.assets = root.string();
        o.width = w;
        o.height = h;
        // The temporary root holds no fonts, so the font comes from the test assets by its full
        // path.
        o.font = std::string(SHAQI_TEST_ASSETS) + "/Fonts/wqy-microhei.ttc";
        return WriteClipSheet(e, o);
    }
    fs::path root;
};

}  // namespace

TEST_F(ClipSheet, OneRowPerClipWithItsFramesAndActivationWindows) {
    const std::string out = (root / "sheet.png").string();
    auto r = Sheet("Character/Fighter", out);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    Picture pic;
    ASSERT_TRUE(pic.Load(out)) << IMG_GetError();
    EXPECT_EQ(pic.w, 1280);
    EXPECT_EQ(pic.h, r.height);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].clip, "Idle");
    EXPECT_EQ(r.rows[1].clip, "Swing");

    for (auto& row : r.rows) {
        ASSERT_EQ(row.frames.size(), 8u) << row.clip;
        for (auto& f : row.frames) {
            // This has to stop the test: Inked does not check its range and would read past the
            // pixels for a frame below the bottom edge.
            ASSERT_LE(f.y + f.h, pic.h);
            // More than a twentieth of the area must be ink, so a frame of 120 by 160 needs over
            // 960 such pixels.
            EXPECT_GT(pic.Inked(f), int(f.w * f.h / 20)) << row.clip << " has a blank frame";
        }
    }
    // A looping clip's frames stop short of its end (the start again); one that does not loop ends
    // on its last pose. The swing moves: its first and fifth frames differ.
    EXPECT_FLOAT_EQ(r.rows[0].times.back(), 1.0f * 7 / 8);
    // With both ends shown, eight frames stand 0.6 / 7, or about 0.086 s, apart: frame 2 is at
    // 0.171 s, frame 3 at 0.257 s, frame 4 at 0.343 s and frame 5 at 0.429 s.
    EXPECT_FLOAT_EQ(r.rows[1].times.back(), 0.6f);
    // Frame 0 has the arm at 0 degrees; frame 4 comes just after the key at 0.3 s that turns it to
    // -70.
    EXPECT_TRUE(pic.Differ(r.rows[1].frames[0], r.rows[1].frames[4]));

    // The blade's window [0.2, 0.4) lies between the centres of the frames at 0.17 and 0.26, and
    // of those at 0.34 and 0.43, drawn in the first lane colour.
    EXPECT_TRUE(r.rows[0].bars.empty());
    // Stops the test on any other count, since the first bar is read right after.
    ASSERT_EQ(r.rows[1].bars.size(), 1u);
    const auto& bar = r.rows[1].bars[0];
    EXPECT_EQ(bar.bone, "Body/ArmR/Blade");
    auto centre = [&](int i) { return r.rows[1].frames[i].x + r.rows[1].frames[i].w / 2; };
    EXPECT_GT(bar.rect.x, centre(2));
    EXPECT_LT(bar.rect.x, centre(3));
    EXPECT_GT(bar.rect.x + bar.rect.w, centre(4));
    EXPECT_LT(bar.rect.x + bar.rect.w, centre(5));
    // The middle of the bar is sampled to keep clear of its edges, where colours may blend.
    const uint8_t* p = pic.At(int(bar.rect.x + bar.rect.w / 2), int(bar.rect.y + bar.rect.h / 2));
    EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{0xe8, 0x55, 0x3f}));
    // The frames in which the blade is on carry a dot of that colour; the others show the blade off.
    auto dot = [&](int i) {
        // Looks six pixels in from the frame's top left corner, where the dot is expected.
        const uint8_t* q = pic.At(int(r.rows[1].frames[i].x + 6), int(r.rows[1].frames[i].y + 6));
        return q[0] == 0xe8 && q[1] == 0x55 && q[2] == 0x3f;
    };
    // Frames 3 and 4 fall inside the window from 0.2 to 0.4 s; 2 and 5 are its nearest neighbours
    // outside, so a window off by one frame fails here.
    EXPECT_FALSE(dot(2));
    EXPECT_TRUE(dot(3));
    EXPECT_TRUE(dot(4));
    EXPECT_FALSE(dot(5));
}

TEST_F(ClipSheet, AGivenSizeIsKeptAndTheRowsShrinkToFit) {
    const std::string out = (root / "small.png").string();
    auto r = Sheet("Character/Fighter", out, 640, 240);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    Picture pic;
    ASSERT_TRUE(pic.Load(out));
    EXPECT_EQ(pic.w, 640);
    EXPECT_EQ(pic.h, 240);
    for (auto& row : r.rows)
        for (auto& f : row.frames) {
            EXPECT_LE(f.y + f.h, 240);
            // Any ink will do at this size, as the shrunken skeleton may cover very few pixels.
            EXPECT_GT(pic.Inked(f), 0) << row.clip;
        }
}

TEST_F(ClipSheet, FailuresSayWhatIsWrong) {
    // Exit code 2 goes with a request that cannot be used, such as a bad path or no output name; 1
    // goes with a template that cannot be played or a sheet that cannot be written.
    struct Case {
        std::string templatePath, out;
        int exitCode;
        std::string error;
    };
    const std::string png = (root / "x.png").string();
    const Case cases[] = {
        {"Character/Nobody", png, 2, "there is no template 'Character/Nobody' below the resource root"},
        {"../Fighter", png, 2, "resource path '../Fighter' contains '..'"},
        {"Character/Clips/Swing", png, 2, "'Character/Clips/Swing' is not an object template"},
        {"Character/Statue", png, 1, "the template 'Character/Statue' has no AnimationPlayer"},
        {"Character/Fighter", root.string(), 1,
         "cannot write the sheet: " + root.string() + ": cannot be written (it is a folder)"},
        {"Character/Fighter", "", 2, "--clip-sheet needs --out FILE.png"},
    };
    for (auto& c : cases) {
        auto r = Sheet(c.templatePath, c.out);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.templatePath;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    // Four of the cases name this file, and none of them may leave a picture behind when it fails.
    EXPECT_FALSE(fs::exists(png));

    // The missing output is also refused while the command line is parsed, before a sheet is asked
    // for.
    app::AppOptions o;
    const char* noOut[] = {"shaqi", "--clip-sheet", "Character/Fighter"};
    auto parsed = app::ParseCommandLine(3, noOut, o);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_NE(parsed.err.find("needs --out FILE.png"), std::string::npos) << parsed.err;
}

TEST_F(ClipSheet, TheBinaryWritesTheSheetHeadless) {
    const std::string out = (root / "cli.png").string();
    // Standard error is joined to the output, so the messages of a failed run show up in the
    // test's own report.
    std::string cmd = std::string(SHAQI_BINARY) + " --clip-sheet Character/Fighter --out " + out +
                      " --size 900x420 --assets " + root.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string text;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // The pipe is read to its end first. The result is a wait status, from which WEXITSTATUS takes
    // the exit code.
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("clip-sheet: " + out + ": 2 clips, 900x420"), std::string::npos) << text;
    Picture pic;
    ASSERT_TRUE(pic.Load(out));
    EXPECT_EQ(pic.w, 900);
    EXPECT_EQ(pic.h, 420);
}

// The game's own player, from a working folder with no assets in it: every sound its records carry
// comes from the resource root, given or found beside the binary.
TEST_F(ClipSheet, TheBinaryFindsEverythingBelowTheResourceRootWhereverItRuns) {
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    // The empty string runs the binary without --assets, so it has to find the root by itself; the
    // second round names it.
    for (const std::string& assets : {std::string(), " --assets " + std::string(SHAQI_TEST_ASSETS)}) {
        const std::string out = (root / "player.png").string();
        // Both rounds write the same file, so the first round's picture must go or it would
        // satisfy the second round's check.
        fs::remove(out);
        // The shell changes folder first, so the path of the binary must still hold from there.
        std::string cmd = "cd " + elsewhere.string() + " && " + SHAQI_BINARY +
                          " --clip-sheet Character/Player --out " + out + assets + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string text;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
        int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), 0) << assets << "\n" << text;
        EXPECT_EQ(text.find("error"), std::string::npos) << assets << "\n" << text;
        EXPECT_TRUE(fs::exists(out)) << assets;
    }
}
