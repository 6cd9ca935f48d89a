#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace sv {
namespace {

void StderrConsole(LogLevel level, std::string_view text) {
    std::fprintf(stderr, "%s: %.*s\n", Log::LevelName(level), static_cast<int>(text.size()),
                 text.data());
}

struct LogState {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    std::FILE* file = nullptr;
    LogConsole console = StderrConsole;
    bool consoleOn = true;
};

LogState& State() {
    static LogState s;
    return s;
}

}  // namespace

// The memory sink keeps the newest lines: a long windowed session must not grow without bound.
constexpr size_t kMaxEntries = 100000;

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.entries.size() >= kMaxEntries)
        s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 2);
    s.entries.push_back({level, std::string(text)});
    if (s.consoleOn) s.console(level, text);
    if (s.file) {
        std::fprintf(s.file, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()),
                     text.data());
        std::fflush(s.file);
    }
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
        default:
            return "INFO";
    }
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

void Log::SetConsole(LogConsole console) {
    std::lock_guard lock(State().mutex);
    State().console = console ? console : StderrConsole;
}

void Log::SetStderr(bool on) {
    std::lock_guard lock(State().mutex);
    State().consoleOn = on;
}

bool Log::stderrOn() {
    std::lock_guard lock(State().mutex);
    return State().consoleOn;
}

const std::vector<LogEntry>& Log::Entries() {
    return State().entries;
}

bool Log::Contains(std::string_view text) {
    for (const LogEntry& e : State().entries)
        if (e.text == text) return true;
    return false;
}

void Log::Clear() {
    std::lock_guard lock(State().mutex);
    State().entries.clear();
}

}  // namespace sv
