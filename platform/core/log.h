#pragma once
// The engine log: one line per entry, UTF-8, the text used exactly as the caller wrote it.
// Lines go to stderr, to an optional file, and to an in-memory sink that tests read.

#include <string>
#include <string_view>
#include <vector>

namespace sv {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Every line from now on is also appended to `path` (empty: none). Returns false when the
    // file cannot be opened.
    static bool SetFile(const std::string& path);
    static void SetStderr(bool on);
    static bool stderrOn();

    // In-memory sink, for tests and scenario checks (the newest 50,000–100,000 lines).
    static const std::vector<LogEntry>& Entries();
    static bool Contains(std::string_view text);
    static void Clear();
};

}  // namespace sv
