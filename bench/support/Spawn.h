#pragma once
// Runs another program to its end, for the figures only a whole process shows: how long it takes
// to start and how much memory it holds at its peak.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct SpawnResult {
    bool started = false;
    int exitCode = -1;
    double startClockMs = 0;  // the steady clock when the program was started
    double wallMs = 0;        // until it ended
    double peakRssMiB = 0;    // its peak resident memory
    std::string output;       // stdout and stderr together
};

inline double SteadyClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline SpawnResult Spawn(const std::vector<std::string>& args) {
    SpawnResult r;
    char outName[] = "/tmp/shaqi_bench_spawn_XXXXXX";
    int fd = ::mkstemp(outName);
    if (fd < 0) return r;
    ::close(fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName, O_WRONLY | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    r.startClockMs = SteadyClockMs();
    int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err == 0) {
        // The kernel's own peak for a child counts the parent's memory at the spawn, so the child's
        // high-water mark is read while it runs (it only grows, so the last reading is the peak).
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        int code = 0;
        for (;;) {
            pid_t done = ::waitpid(pid, &code, WNOHANG);
            if (done == pid || done < 0) break;
            std::ifstream st(status);
            for (std::string line; std::getline(st, line);)
                if (line.rfind("VmHWM:", 0) == 0)
                    r.peakRssMiB = std::max(r.peakRssMiB, std::atof(line.c_str() + 6) / 1024.0);
            ::usleep(1000);
        }
        r.started = true;
        r.wallMs = SteadyClockMs() - r.startClockMs;
        r.exitCode = WIFEXITED(code) ? WEXITSTATUS(code) : 128 + WTERMSIG(code);
    }
    std::ifstream in(outName);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    std::remove(outName);
    return r;
}

// The program beside the running one (the build puts every program in one folder).
inline std::string Beside(const std::string& name) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return name;
    std::string self(buf, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Whether a window can be opened here (an X display, or Wayland).
inline bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

constexpr const char* kNoDisplay =
    "no display: window figures need one (run bench/run.sh, which starts Xvfb, or set DISPLAY)";

}  // namespace bench
