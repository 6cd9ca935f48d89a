#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace sv {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    std::FILE* file = nullptr;
    bool toStderr = true;
};

LogState& State() {
    static LogState s;
    return s;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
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
    if (s.toStderr) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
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

void Log::SetStderr(bool on) {
    std::lock_guard lock(State().mutex);
    State().toStderr = on;
}

bool Log::stderrOn() {
    std::lock_guard lock(State().mutex);
    return State().toStderr;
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
