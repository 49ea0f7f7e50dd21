// shaqi_synth RECIPE.json OUT.wav [--report]: renders one sound recipe into a 16-bit WAV file.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "tools/synth/Synth.h"

// Renders the whole sound in memory before touching the output path, so a recipe that throws
// leaves an existing WAV as it was. Exit status is 2 for bad usage, 1 for a caught exception and 0
// on success.
int main(int argc, char** argv) {
    // The argc == 4 test must precede strcmp, since argv[3] is null when argc is 3.
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--report") != 0)) {
        std::fprintf(stderr, "usage: shaqi_synth RECIPE.json OUT.wav [--report]\n");
        return 2;
    }
    try {
        synth::Sound sound = synth::RenderFile(argv[1]);
        std::filesystem::path out(argv[2]);
        // A bare name such as "a.wav" has an empty parent path, which create_directories can
        // reject.
        if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
        synth::WriteWav(sound, out.string());
        if (argc == 4) {
            synth::Level l = synth::Measure(sound);
            std::printf("%-18s %6.2f s  %d ch  peak %6.1f dBFS  RMS %6.1f dBFS\n",
                        out.stem().string().c_str(), sound.Length(), sound.channels, synth::ToDb(l.peak),
                        synth::ToDb(l.rms));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shaqi_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
