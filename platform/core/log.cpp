/*
 * Sends each log line to three sinks: a capped in-memory list, a console callback and an optional
 * file. One mutex guards the state they share, and Write holds it across all three, so a console
 * callback that logs again would deadlock. Errors can be held back from the console per thread,
 * between BeginHold and EndHold, while the other two sinks still get them.
 */
#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace sv {
namespace {

void StderrConsole(LogLevel level, std::string_view text) {
    // The view need not end in a null, so the precision bounds the read.
    std::fprintf(stderr, "%s: %.*s\n", Log::LevelName(level), static_cast<int>(text.size()),
                 text.data());
}

struct LogState {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    std::FILE* file = nullptr;
    std::string path;
    bool fileFailed = false;  // told once on the console
    LogConsole console = StderrConsole;
    bool consoleOn = true;
};

LogState& State() {
    // Built on first use, so static initialisers elsewhere can already log.
    static LogState s;
    return s;
}

struct Hold {
    bool on = false;
    std::vector<std::string> texts;
};

// Each thread has its own hold, so it is read and changed without the mutex.
Hold& ThisThreadsHold() {
    thread_local Hold hold;
    return hold;
}

}  // namespace

// The memory sink keeps the newest lines: a long windowed session must not grow without bound.
constexpr size_t kMaxEntries = 100000;

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Dropping half at once keeps the costly shift rare: at 100,000 entries the oldest 50,000 go,
    // and this line becomes number 50,001.
    if (s.entries.size() >= kMaxEntries)
        s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 2);
    s.entries.push_back({level, std::string(text)});
    Hold& hold = ThisThreadsHold();
    if (hold.on && level == LogLevel::Error)
        hold.texts.emplace_back(text);
    else if (s.consoleOn)
        s.console(level, text);
    if (s.file) {
        // Cleared so that the reason given below cannot be a stale error from an earlier call.
        errno = 0;
        const bool written = std::fprintf(s.file, "%s: %.*s\n", LevelName(level),
                                          static_cast<int>(text.size()), text.data()) >= 0;
        // The print may only fill a buffer, so a full disk can show first at the flush; the flush
        // stands first in the test to run for every line.
        if ((std::fflush(s.file) != 0 || !written) && !s.fileFailed) {
            // A full disk would otherwise leave the file short without a word. The log goes on
            // trying (the disk may be freed); the console hears of it once, whatever its state.
            s.fileFailed = true;
            const std::string why = errno ? std::strerror(errno) : "write failed";
            const std::string line =
                "log: cannot write " + s.path + ": " + why + "; lines are missing from it";
            s.console(LogLevel::Error, line);
            // Added directly, since calling Write here would lock the mutex twice.
            s.entries.push_back({LogLevel::Error, line});
        }
        std::clearerr(s.file);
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

// Mode "w" empties an existing file. The old file is closed first, so a failed open leaves no file
// sink.
bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.fileFailed = false;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

// Holds do not nest: a second call discards the texts gathered so far.
void Log::BeginHold() {
    Hold& hold = ThisThreadsHold();
    hold.on = true;
    hold.texts.clear();
}

std::vector<std::string> Log::EndHold(bool tell) {
    Hold& hold = ThisThreadsHold();
    hold.on = false;
    std::vector<std::string> texts = std::move(hold.texts);
    hold.texts.clear();
    if (tell) {
        LogState& s = State();
        // One lock spans the loop, so other threads' lines cannot fall between the held ones.
        std::lock_guard lock(s.mutex);
        if (s.consoleOn)
            for (const std::string& t : texts)
                s.console(LogLevel::Error, t);
    }
    return texts;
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
