#pragma once
// Runs the built game as its own process, for tests of the command line and whole runs.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ProcessRun {
    int code = -1;    // exit status; -1 when the process could not start or did not exit
    std::string out;  // standard output and errors together
};

// Runs a shell command and collects its standard output.
inline ProcessRun RunCommand(const std::string& cmd) {
    ProcessRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The run's closing "summary: ..." line, or "" when it printed none.
inline std::string SummaryLine(const std::string& out) {
    auto at = out.find("summary: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// `shaqi --headless ARGS`.
inline ProcessRun Shaqi(const std::string& args) {
    return RunCommand(std::string(SHAQI_BINARY) + " --headless " + args + " 2>&1");
}
