#pragma once
// The `shaqi` command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    long frames = -1;
    double seconds = -1;
    float dt = 1.0f / 120.0f;
    std::optional<uint64_t> seed;
    std::string scene = "MainMenuScene";
    int width = 1280;
    int height = 720;
    std::string assets;  // empty: the assets beside the binary
    bool fullscreen = false;
    bool checkAssets = false;
    bool touch = false;
    bool debug = false;  // keys that help by eye
    std::string input;   // an input script to play
    std::string trace;   // a JSON-lines trace to write
    int traceEvery = 1;
    std::string record;      // write what the devices did as a script
    std::string replay;      // play a recording with its seed and frame times
    std::string screenshot;  // PNG of the last frame
    std::vector<std::pair<uint64_t, std::string>> screenshotAt;  // (frame from 1, PNG file)
    std::string clipSheet;        // template whose clips to draw as a contact sheet
    std::string out;              // the sheet's PNG
    bool sizeGiven = false;       // --size was on the command line
    bool frameData = false;       // print the attacks' frame data and exit
    std::string frameDataWeapon;  // only this weapon's (empty: every weapon)
    bool json = false;            // --frame-data as JSON
    bool colliderDump = false;    // load the first scene, print its colliders and exit
    bool overlay = false;         // the training overlay from the first frame
    bool bot = false;             // an autoplay fighter plays the player
    float botSkill = 1;           // 0..1
    bool unpaced = false;         // the window does not pace its frames
    std::string perf;             // CSV of each frame's timings
    std::string audioOut;         // headless: the run's mix as a WAV file

    std::optional<uint64_t> randomInput;  // seed of random presses on every device
    bool traceMemory = false;             // the trace gains the resident memory

    std::vector<std::string> given;  // the options on the command line, by name ("--scene")
    bool Given(const std::string& name) const;
};

struct ParseResult {
    enum class Kind { Run, Exit } kind = Kind::Run;
    int exitCode = 0;
    std::string out;  // for stdout (help, version)
    std::string err;  // for stderr (errors with the usage)
};

// Parses argv; on help, version or an error, says what to print and which code to exit with.
ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& options);

// Parses "FRAME:FILE" with FRAME a whole number from 1.
bool ParseScreenshotAt(const std::string& text, uint64_t& frame, std::string& file);

// Parses "WxH" with both sides in 16..16384.
bool ParseSize(const std::string& text, int& w, int& h);

}  // namespace app
