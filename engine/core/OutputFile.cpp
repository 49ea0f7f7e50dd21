/*
 * Writes a file through a temporary sibling, so readers of the asked name see the old content or
 * the complete new one. Open follows links to the real target and picks one of two routes: a
 * temporary file, or direct writing when the target exists and isn't a regular file. An empty
 * temp_ marks the direct route, and WriteAt and Commit branch on it. The first failure sticks in
 * failed_ and error_ until the next Open, and Commit hands it to the caller.
 */
#include "engine/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {

OutputFile::~OutputFile() {
    Abandon();
}

// Keeps only the first failure, since later ones are often just its consequences. An `err` of 0
// leaves out the system's reason.
void OutputFile::Fail(const char* what, int err) {
    if (failed_) return;
    failed_ = true;
    error_ =
        path_ + ": cannot be written (" + what + (err ? std::string(": ") + std::strerror(err) : "") + ")";
}

bool OutputFile::Open(const std::string& path, std::string& error) {
    Abandon();
    path_ = path;
    failed_ = false;
    error_.clear();
    if (path.empty()) {
        error = "an empty file name cannot be written";
        return false;
    }
    std::string target = OutputTarget(path, error);
    if (target.empty()) return false;
    // Through a link, the reason says where it led.
    auto refuse = [&](const std::string& why) {
        error =
            path + ": cannot be written (" + why + (target != path ? "; it links to " + target : "") + ")";
        return false;
    };
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return refuse("it is a folder");
        file_ = std::fopen(target.c_str(), "wb");
        if (!file_) return refuse(std::strerror(errno));
        return true;
    }
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".partial-XXXXXX";
    // sizeof counts the terminating zero, which mkstemp needs: "out/a.json" becomes
    // "out/a.json.partial-XXXXXX", its X's then replaced in place. Staying in the target's folder
    // keeps the later rename within one file system.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkstemp(name.data());
    if (fd < 0) return refuse(std::strerror(errno));
    ::fchmod(fd, 0644);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        // Saved first, because close and unlink may overwrite errno.
        int err = errno;
        ::close(fd);
        ::unlink(name.data());
        return refuse(std::strerror(err));
    }
    temp_ = name.data();
    target_ = target;
    return true;
}

bool OutputFile::CanWrite(const std::string& path, std::string& error) {
    OutputFile probe;
    return probe.Open(path, error);  // the temporary file goes with the probe
}

std::string OutputTarget(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    fs::path at = path;
    // As many links as the system itself follows before it calls it a loop.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that doesn't exist also ends the walk, so a dangling link yields the name it
        // points to.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at.string();
        std::error_code ec;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            error = path + ": cannot be written (" + ec.message() + ")";
            return {};
        }
        // A relative link counts from its own folder: "/a/link" holding "b/c" leads to "/a/b/c".
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    error = path + ": cannot be written (" + std::strerror(ELOOP) + ")";
    return {};
}

bool OutputFile::Write(std::string_view bytes) {
    if (!file_ || failed_) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        Fail("write failed", errno);
        return false;
    }
    return true;
}

bool OutputFile::WriteAt(long offset, std::string_view bytes) {
    if (!CanRewrite() || failed_) return false;
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        Fail("seek failed", errno);
        return false;
    }
    bool ok = Write(bytes);
    // Runs even when the write failed; otherwise a following Write would land in the middle of the
    // file.
    if (std::fseek(file_, 0, SEEK_END) != 0) Fail("seek failed", errno);
    return ok && !failed_;
}

bool OutputFile::Commit(std::string& error) {
    if (!file_) {
        error = error_.empty() ? path_ + ": cannot be written (not open)" : error_;
        return false;
    }
    if (!failed_ && std::fflush(file_) != 0) Fail("write failed", errno);
    // The data must reach the disk before the rename, or a crash could leave the asked name on an
    // incomplete file.
    if (!failed_ && !temp_.empty() && ::fsync(::fileno(file_)) != 0) Fail("write failed", errno);
    // Closed even after a failure, so the handle is released on every path.
    int closed = std::fclose(file_);
    file_ = nullptr;
    if (!failed_ && closed != 0) Fail("close failed", errno);
    if (!failed_ && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        Fail("rename failed", errno);
    if (!temp_.empty()) {
        if (failed_) ::unlink(temp_.c_str());
        // Cleared so that the destructor's Abandon has nothing left to remove.
        temp_.clear();
    }
    if (failed_) {
        error = error_;
        return false;
    }
    return true;
}

void OutputFile::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    OutputFile out;
    if (!out.Open(path, error)) return false;
    // The result can be ignored: Commit reports a failed write.
    out.Write(bytes);
    return out.Commit(error);
}

}  // namespace engine
