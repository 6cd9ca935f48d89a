#pragma once
// The engine log: one line per entry, UTF-8, the text used exactly as the caller wrote it.
// Each line goes to the console, to an optional file and to an in-memory sink that tests read.
// The console and the file show the line's level first ("INFO: ", "WARN: ", "ERROR: ").
//
// The console is stderr until the app installs SDL's log (platform/app/sdl_log.h): logcat on
// Android, and on a desktop stderr in the same form. The core itself never sees SDL: tools and
// tests that link it without starting SDL keep plain stderr.

#include <string>
#include <string_view>
#include <vector>

namespace sv {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Writes one line to a console; called with the log's lock held, so lines never interleave.
using LogConsole = void (*)(LogLevel level, std::string_view text);

class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // "INFO", "WARN" or "ERROR": the prefix of console and file lines (SDL's own words).
    static const char* LevelName(LogLevel level);

    // Every line from now on is also appended to `path` (empty: none). Returns false when the
    // file cannot be opened. The first line the file fails to take (a full disk) is told once
    // on the console, whether it is on or not, and kept in the memory sink.
    static bool SetFile(const std::string& path);
    // The console lines go to (nullptr: stderr).
    static void SetConsole(LogConsole console);
    // Console output on or off (the file and memory sinks always get the line).
    static void SetStderr(bool on);
    static bool stderrOn();

    // Error lines that this thread writes from BeginHold on reach the file and the memory sink
    // but not the console; EndHold returns their texts, and with `tell` sends them to the
    // console after all. For a caller that reports a failure as one line of its own; other
    // threads and other levels go on as before.
    static void BeginHold();
    static std::vector<std::string> EndHold(bool tell);

    // In-memory sink, for tests and scenario checks (the newest 50,000–100,000 lines).
    static const std::vector<LogEntry>& Entries();
    static bool Contains(std::string_view text);
    static void Clear();
};

}  // namespace sv
