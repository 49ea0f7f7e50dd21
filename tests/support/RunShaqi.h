#pragma once
// Runs the built game as its own process, for tests of the command line and whole runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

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

// `shaqi --headless ARGS` started in the background, with its output and errors in `outFile`: the
// child's process id, or -1 when it could not start. WaitShaqi collects it.
inline pid_t StartShaqi(const std::vector<std::string>& args, const std::string& outFile) {
    std::vector<std::string> all = {SHAQI_BINARY, "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit code of a child StartShaqi started; -1 when it ended by a signal.
inline int WaitShaqi(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
