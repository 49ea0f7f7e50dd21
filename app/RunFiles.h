#pragma once
// The files a run's command line names, checked before anything runs: no two may be one file (an
// output would replace the script it plays, or another output), and every output must be writable
// where it is asked for, so that a long run does not end with a picture or a trace lost.
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace app {

struct RunFile {
    std::string option;  // "--trace"
    std::string path;
    bool output = true;
};

// The inputs and outputs of a window or headless run, in the order of the options' help.
std::vector<RunFile> RunFiles(const AppOptions& options);

// Two of `files` that are one file on the disk (links and other spellings of one path included):
// the error naming both, else empty. Devices and pipes may be shared.
std::string SameFileProblem(const std::vector<RunFile>& files);

// The first output that cannot be written where it is asked for: its error, else empty.
std::string UnwritableOutput(const std::vector<RunFile>& files);

}  // namespace app
