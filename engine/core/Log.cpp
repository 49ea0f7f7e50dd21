/*
 * Sends each log entry to up to three places: the console, a capture list and the registered
 * listeners. Everything passes through Write and one shared LogState, made on first use. The
 * console level and quiet switch affect only the console, so captures and listeners still get the
 * entries it drops.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>

namespace engine {

namespace {
struct LogState {
    std::shared_ptr<spdlog::logger> console;
    bool capture = false;
    bool quiet = false;
    std::vector<LogEntry> captured;
    std::map<int, std::function<void(const LogEntry&)>> listeners;
    int nextListener = 1;
    LogState() {
        console = std::make_shared<spdlog::logger>("shaqi",
                                                   std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        console->set_pattern("[%l] %v");
        console->set_level(spdlog::level::info);
    }
};
LogState& TheLog() {
    static LogState s;
    return s;
}
spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = TheLog();
    // The text goes in as an argument because braces in it would otherwise be read as format
    // fields.
    if (!s.quiet) s.console->log(ToSpd(level), "{}", text);
    LogEntry entry{level, std::string(text)};
    if (s.capture) s.captured.push_back(entry);
    if (!s.listeners.empty()) {
        auto copy = s.listeners;  // a listener may remove itself
        // Listeners run in id order, oldest first; one removed during this loop still hears this
        // entry, and one added hears the next.
        for (auto& [id, fn] : copy) fn(entry);
    }
}

void Log::SetConsoleLevel(LogLevel level) {
    TheLog().console->set_level(ToSpd(level));
}
void Log::SetConsoleQuiet(bool quiet) {
    TheLog().quiet = quiet;
}
void Log::SetCapture(bool on) {
    TheLog().capture = on;
}
const std::vector<LogEntry>& Log::Captured() {
    // This is the live list, not a copy: a captured Write can reallocate it and ClearCaptured
    // empties it.
    return TheLog().captured;
}
void Log::ClearCaptured() {
    TheLog().captured.clear();
}
bool Log::Contains(LogLevel level, std::string_view text) {
    for (auto& e : TheLog().captured)
        if (e.level == level && e.text == text) return true;
    return false;
}
int Log::AddListener(std::function<void(const LogEntry&)> listener) {
    auto& s = TheLog();
    // Ids start at 1 and are not reused, so a stale id removes nothing.
    int id = s.nextListener++;
    s.listeners[id] = std::move(listener);
    return id;
}
void Log::RemoveListener(int id) {
    TheLog().listeners.erase(id);
}

}  // namespace engine
