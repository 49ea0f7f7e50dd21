#pragma once
// Files the run was asked to write (traces, recordings, screenshots) appear whole or not at all: the
// bytes go to a temporary name in the same folder and are renamed over the asked name once every
// write and the close succeeded. Only folders that exist are written into. A target that exists and
// is not a regular file (a device, a pipe) is written in place, since it cannot be replaced. A
// symbolic link is written through: the file it names is written (made when it does not exist yet,
// in the folder the link points into), and the link stays as it was.
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const std::string& path, std::string& error);
    // Whether `path` could be opened for writing now (nothing is left behind); false with `error`.
    static bool CanWrite(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    bool Failed() const { return failed_; }
    // Once a write fails the file is lost; later writes do nothing and Commit reports the first error.
    bool Write(std::string_view bytes);
    // Whether written bytes can be written over (a regular file, not a device or a pipe).
    bool CanRewrite() const { return file_ != nullptr && !temp_.empty(); }
    // Writes over bytes already written at `offset` (a header whose sizes are known at the end); the
    // next Write goes on at the end.
    bool WriteAt(long offset, std::string_view bytes);
    // Flushes, closes and renames into place; false (and nothing under the asked name) on any failure.
    bool Commit(std::string& error);
    void Abandon();  // closes and removes the temporary file
    const std::string& Path() const { return path_; }

private:
    void Fail(const char* what, int err);
    std::string path_, target_, temp_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// The file writing `path` lands on, its links followed; empty with `error` set when they loop.
std::string OutputTarget(const std::string& path, std::string& error);

// The whole of `bytes` as the file `path`, or nothing: "PATH: cannot be written (REASON)" on failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace engine
