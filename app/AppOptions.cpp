/*
 * Turns the command line into an AppOptions and a verdict: run the game, or exit with a text and a
 * code. CLI11 writes the plain options straight into the struct. The values it cannot check alone
 * (size, seeds, screenshot frames, options that need or exclude each other) are checked once
 * parsing has finished. A failed check throws a CLI error inside the same try block, so CLI11's
 * own errors and the ones raised here leave by one path. The list of given names has to be filled
 * before the mode check, since both that check and AppOptions::Given read it.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>

#include "engine/automation/InputScript.h"

namespace app {

// At most five digits a side keeps std::stoi far from overflow, and the range test then does the
// real work: "15x720" matches the pattern but is refused. w and h are written only on success, so
// a caller's values survive a bad text.
bool ParseSize(const std::string& text, int& w, int& h) {
    static const std::regex re("^([0-9]{1,5})x([0-9]{1,5})$");
    std::smatch m;
    if (!std::regex_match(text, m, re)) return false;
    int a = std::stoi(m[1]), b = std::stoi(m[2]);
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// Only digits may stand before the first colon, so the file name may hold colons itself:
// "60:C:/a.png" gives frame 60 and "C:/a.png". Twelve digits always fit in 64 bits. For "0:a.png"
// both outputs are already written when it returns false, so use them only after true.
bool ParseScreenshotAt(const std::string& text, uint64_t& frame, std::string& file) {
    static const std::regex re("^([0-9]{1,12}):(.+)$");
    std::smatch m;
    if (!std::regex_match(text, m, re)) return false;
    frame = std::stoull(m[1]);
    file = m[2];
    return frame >= 1;
}

// Compares the full name with its dashes. The list is filled near the end of ParseCommandLine, so
// before that point the answer is false for each option.
bool AppOptions::Given(const std::string& name) const {
    return std::find(given.begin(), given.end(), name) != given.end();
}

namespace {

// Longer runs than this are a typing error; the frame count of the longest stays far inside a long.
constexpr double kMaxSeconds = engine::kMaxScriptSeconds;

// The options that print or write one thing and exit, each with the others it reads. Anything else
// would be ignored without a word (a trace or a recording that never appears), so it is refused.
struct Mode {
    // Spelled exactly as in AppOptions::given, dashes included, because the two are compared as
    // text.
    const char* name;
    std::vector<const char*> reads;
};
const Mode kModes[] = {
    {"--check-assets", {"--assets"}},
    {"--clip-sheet", {"--out", "--size", "--assets"}},
    {"--frame-data", {"--json", "--assets"}},
    {"--collider-dump", {"--scene", "--size", "--dt", "--seed", "--assets"}},
};

// First finds the one mode in use, then refuses each given option that the mode does not read.
// With --clip-sheet T --out a.png --trace t.json, --out is in the list and passes, while --trace
// is refused.
void CheckModes(const AppOptions& o) {
    const Mode* mode = nullptr;
    for (const Mode& m : kModes) {
        if (!o.Given(m.name)) continue;
        // A second mode is an error even if the two share options; the message names the one that
        // comes first in the table as the other party.
        if (mode)
            throw CLI::ValidationError(
                m.name, std::string("cannot go with ") + mode->name + ": each does one thing and exits");
        mode = &m;
    }
    // An ordinary run has no mode, so any mix of options passes here.
    if (!mode) return;
    for (const std::string& name : o.given) {
        // --headless is let through with each mode, though no row lists it.
        if (name == mode->name || name == "--headless") continue;
        if (std::find_if(mode->reads.begin(), mode->reads.end(), [&](const char* r) { return name == r; }) !=
            mode->reads.end())
            continue;
        throw CLI::ValidationError(name, std::string("does not go with ") + mode->name +
                                             ", which runs no game: it would be ignored");
    }
}

// A finite number in lo..hi (CLI11's own range check lets NaN through).
CLI::Validator FiniteIn(double lo, double hi, const std::string& what) {
    // An empty string means the text is accepted, anything else is the error shown. The lambda
    // holds copies of the bounds and the wording because it runs later, during the parse, when
    // this call is long over.
    return CLI::Validator(
        [lo, hi, what](std::string& text) -> std::string {
            double v = 0;
            try {
                size_t used = 0;
                // std::stod stops quietly at the first character it cannot use, so the count of
                // characters read is compared: "5s" reads 1 of 2 and is refused.
                v = std::stod(text, &used);
                if (used != text.size()) return "expects " + what + ", got '" + text + "'";
            } catch (const std::exception&) {
                // Text with no number and a number too large for a double both arrive here as
                // exceptions.
                return "expects " + what + ", got '" + text + "'";
            }
            // std::stod reads "nan" and "inf" without complaint, and NaN compares false with both
            // bounds, hence the separate finite test.
            if (!std::isfinite(v) || v < lo || v > hi) return "expects " + what + ", got '" + text + "'";
            return {};
        },
        what);
}

}  // namespace

// Options left out keep the values o came with, so the defaults in AppOptions are the program's
// defaults. When the result is Exit, o may be partly filled.
ParseResult ParseCommandLine(int argc, const char* const* argv, AppOptions& o) {
    CLI::App cli{"ShaQi (杀气) - a side-view melee action game", "shaqi"};
    cli.set_version_flag("--version", std::string("shaqi ") + SHAQI_VERSION);
    // Starts from the current size, so without --size the same ParseSize call below reads the
    // default back and changes nothing.
    std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    cli.add_flag("--headless", o.headless,
                 "Run without a window, at a fixed frame time, with no audio device");
    // Negative counts are refused, which keeps the default of -1 free to mean that no limit was
    // given.
    cli.add_option("--frames", o.frames, "Quit after N frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", o.seconds, "Quit after S seconds")
        ->check(FiniteIn(0, kMaxSeconds, "seconds from 0 to 1e7"));
    // Frames longer than the engine's cap would be cut short, so the cap is the limit.
    cli.add_option("--dt", o.dt, "Headless frame time in seconds (default 1/120, at most 1/3)")
        ->check(FiniteIn(engine::kMinFrameTime, engine::kMaxFrameTime,
                         "a frame time from 0.0001 to 1/3 seconds"));
    // Bound to no variable: the text is read after the parse, where the whole 64-bit range can be
    // checked strictly.
    auto* seedOpt = cli.add_option("--seed", "Seed of the random generator");
    cli.add_option("--scene", o.scene, "First scene (default MainMenuScene)");
    auto* sizeOpt = cli.add_option("--size", size, "Window or headless screen size WxH (default 1280x720)");
    cli.add_option("--assets", o.assets, "Resource root (default: the assets beside the binary)");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    cli.add_flag(
        "--check-assets", o.checkAssets,
        "Load every record, template and scene under the resource root, report each problem, exit 1 if any");
    cli.add_option("--input", o.input, "Play an input script (JSON) into the virtual devices");
    cli.add_option("--trace", o.trace, "Write one JSON line of state per frame to FILE");
    cli.add_option("--trace-every", o.traceEvery, "Trace every Nth frame (default 1)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--record", o.record, "Record what the devices did as an input script");
    cli.add_option("--replay", o.replay, "Replay a recording with its seed and frame times");
    cli.add_flag("--touch", o.touch, "Show the touch controls even without a touch screen");
    cli.add_flag("--debug", o.debug,
                 "Debugging keys: F9 hits the player from the side it faces, F10 from behind");
    cli.add_flag(
        "--overlay", o.overlay,
        "Show the training overlay (F3 in the window): volumes, fighters' moves and timelines, inputs");
    cli.add_flag("--bot", o.bot, "An autoplay fighter plays the player through the virtual gamepad");
    cli.add_option("--bot-skill", o.botSkill,
                   "The bot's skill from 0 to 1 (default 1): reaction time and errors")
        ->check(FiniteIn(0, 1, "a skill from 0 to 1"));
    cli.add_flag("--unpaced", o.unpaced,
                 "Run the window's frames back to back instead of pacing them to the target frame rate");
    cli.add_option("--perf", o.perf,
                   "Write each frame's timings (simulation by system, drawing, present) to FILE as CSV");
    cli.add_option("--audio-out", o.audioOut,
                   "Headless: mix the run's sound as the sound device would and write it to FILE (WAV)");
    auto* randomOpt = cli.add_option("--random-input", "Seeded random presses on every device (SEED)");
    cli.add_flag("--trace-memory", o.traceMemory, "The trace gains rssKiB, the resident memory");
    cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame to FILE");
    // Must outlive cli.parse, which fills it. Each --screenshot-at takes one value and repeats add
    // up, so a following argument is not swallowed.
    std::vector<std::string> shotsAt;
    cli.add_option("--screenshot-at", shotsAt,
                   "Write a PNG of frame FRAME (from 1) to FILE; FRAME:FILE, repeatable")
        ->take_all()
        ->allow_extra_args(false);
    cli.add_option("--clip-sheet", o.clipSheet,
                   "Draw every clip of the animated template TEMPLATE as a contact sheet (with --out)");
    cli.add_option("--out", o.out, "The PNG file --clip-sheet writes");
    cli.add_flag("--collider-dump", o.colliderDump,
                 "Load the first scene, print the report of its colliders and exit");
    // The weapon may be left out, so an empty name cannot tell whether the option was used; its
    // count does that after the parse.
    auto* frameDataOpt =
        cli.add_option(
               "--frame-data", o.frameDataWeapon,
               "Print the frame data of every attack (of WEAPON only: Weapon1, Weapon2, ...) and exit")
            ->expected(0, 1);
    cli.add_flag("--json", o.json, "With --frame-data: print JSON");

    ParseResult r;
    try {
        cli.parse(argc, argv);
        if (!ParseSize(size, o.width, o.height))
            throw CLI::ValidationError("--size", "expects WxH, for example 1280x720, got '" + size + "'");
        // Tells a typed 1280x720 from the default one, which a replay needs to detect a conflict.
        o.sizeGiven = sizeOpt->count() > 0;
        o.frameData = frameDataOpt->count() > 0;
        if (o.json && !o.frameData) throw CLI::ValidationError("--json", "only goes with --frame-data");
        if (!o.clipSheet.empty() && o.out.empty())
            throw CLI::ValidationError("--clip-sheet", "needs --out FILE.png");
        if (!o.out.empty() && o.clipSheet.empty())
            throw CLI::ValidationError("--out", "names the file of --clip-sheet, which is missing");
        for (auto& text : shotsAt) {
            uint64_t frame;
            std::string file;
            if (!ParseScreenshotAt(text, frame, file))
                throw CLI::ValidationError("--screenshot-at",
                                           "expects FRAME:FILE with FRAME from 1, got '" + text + "'");
            o.screenshotAt.push_back({frame, file});
        }
        if (*seedOpt) {
            std::string s = seedOpt->as<std::string>();
            uint64_t seed = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
            // All of the text must be used: "12a" stops early, "-1" is no unsigned number, and
            // 18446744073709551616 is out of range by one. Each ends in the same error.
            if (s.empty() || ec != std::errc() || end != s.data() + s.size())
                throw CLI::ValidationError(
                    "--seed", "expects a whole number from 0 to 18446744073709551615, got '" + s + "'");
            o.seed = seed;
        }
        if (*randomOpt) {
            std::string s = randomOpt->as<std::string>();
            uint64_t seed = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
            if (s.empty() || ec != std::errc() || end != s.data() + s.size())
                throw CLI::ValidationError(
                    "--random-input",
                    "expects a whole number from 0 to 18446744073709551615, got '" + s + "'");
            if (!o.input.empty() || !o.replay.empty())
                throw CLI::ValidationError("--random-input", "cannot go with --input or --replay");
            o.randomInput = seed;
        }
        if (!o.audioOut.empty() && !o.headless)
            throw CLI::ValidationError("--audio-out", "only goes with --headless (a window plays its sound)");
        if (o.traceMemory && o.trace.empty())
            throw CLI::ValidationError("--trace-memory", "needs --trace FILE");
        // CheckModes and the --bot-skill test below rely on this list, so it is built before them.
        for (const CLI::Option* opt : cli.get_options())
            if (opt->count() > 0) o.given.push_back(opt->get_name());
        CheckModes(o);
        // A replay may bring the bot with it: checked again once the recording is read.
        if (o.Given("--bot-skill") && !o.bot && o.replay.empty())
            throw CLI::ValidationError("--bot-skill", "needs --bot (there is no bot to be skilled)");
    } catch (const CLI::CallForHelp&) {
        // Help and version are CLI::Error types too, so they are caught before the general
        // handler; the exit code stays 0.
        r.kind = ParseResult::Kind::Exit;
        r.out = cli.help();
        return r;
    } catch (const CLI::CallForVersion&) {
        r.kind = ParseResult::Kind::Exit;
        r.out = cli.version() + "\n";
        return r;
    } catch (const CLI::Error& e) {
        r.kind = ParseResult::Kind::Exit;
        // Usage errors exit with 2, and the usage text follows the message on stderr.
        r.exitCode = 2;
        r.err = std::string("shaqi: ") + e.what() + "\n" + cli.help();
        return r;
    }
    return r;
}

}  // namespace app
