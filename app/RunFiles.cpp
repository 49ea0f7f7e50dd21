/*
 * Lists the files a run's options name and tests that list for clashes and for outputs that cannot
 * be written. RunFiles builds it, leaving out options with an empty path; SameFileProblem turns
 * each entry into a FileIdentity and compares them in pairs. Both checks return an error text,
 * empty when they find nothing.
 */
#include "app/RunFiles.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/core/OutputFile.h"

namespace app {

namespace {

// What a path names on the disk: the file itself when it exists, else where it would be made.
struct FileIdentity {
    std::string path;  // absolute, links resolved
    bool exists = false, regular = false;
    dev_t device = 0;
    ino_t inode = 0;
};

FileIdentity Identify(const RunFile& f) {
    FileIdentity id;
    std::string error;
    std::string target = f.output ? engine::OutputTarget(f.path, error) : f.path;
    // The error is dropped: without a target, the path is compared as given.
    if (target.empty()) target = f.path;
    std::error_code ec;
    // Works for files not made yet: `./t.csv` and `t.csv` give one path.
    auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(target, ec), ec);
    id.path = ec ? target : resolved.string();
    struct stat st {};
    // stat follows links, so a symlink gets its target's device and inode.
    if (::stat(target.c_str(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool Same(const FileIdentity& a, const FileIdentity& b) {
    // A device or a pipe is written in place, and two writers of /dev/null lose nothing.
    if ((a.exists && !a.regular) || (b.exists && !b.regular)) return false;
    // Hard links have different paths but share an inode.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

}  // namespace

std::vector<RunFile> RunFiles(const AppOptions& o) {
    std::vector<RunFile> files;
    auto add = [&](const char* option, const std::string& path, bool output) {
        if (!path.empty()) files.push_back({option, path, output});
    };
    // Inputs must stay ahead of outputs: SameFileProblem skips a pair whose later entry is an
    // input.
    add("--input", o.input, false);
    add("--replay", o.replay, false);
    add("--trace", o.trace, true);
    add("--record", o.record, true);
    add("--perf", o.perf, true);
    add("--audio-out", o.audioOut, true);
    add("--screenshot", o.screenshot, true);
    // The frame is dropped, so two frames captured to one regular file count as a clash.
    for (auto& [frame, file] : o.screenshotAt) add("--screenshot-at", file, true);
    return files;
}

std::string SameFileProblem(const std::vector<RunFile>& files) {
    std::vector<FileIdentity> ids;
    for (auto& f : files) ids.push_back(Identify(f));
    for (size_t i = 0; i < files.size(); ++i)
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (!files[j].output || !Same(ids[i], ids[j])) continue;
            const RunFile &a = files[i], &b = files[j];
            if (!a.output)
                return b.option + " " + b.path + " would write over what " + a.option + " " + a.path +
                       " reads: name another file";
            return a.option + " " + a.path + " and " + b.option + " " + b.path +
                   " are one file: one output would replace the other";
        }
    return {};
}

std::string UnwritableOutput(const std::vector<RunFile>& files) {
    for (auto& f : files) {
        std::string error;
        if (f.output && !engine::OutputFile::CanWrite(f.path, error)) return error;
    }
    return {};
}

}  // namespace app
