#pragma once
// The engine log: information, warning and error, on spdlog. Tests and traces read a capture of it.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    static void Write(LogLevel level, std::string_view text);

    // Console output at or above this level (default Info); `quiet` silences the console entirely.
    static void SetConsoleLevel(LogLevel level);
    static void SetConsoleQuiet(bool quiet);

    // Every entry written since the last Clear; kept while capturing is on (tests turn it on).
    static void SetCapture(bool on);
    static const std::vector<LogEntry>& Captured();
    static void ClearCaptured();
    static bool Contains(LogLevel level, std::string_view text);  // exact text among the captured

    // Listeners see every entry as it is written (the trace uses this).
    static int AddListener(std::function<void(const LogEntry&)> listener);
    static void RemoveListener(int id);
};

}  // namespace engine
