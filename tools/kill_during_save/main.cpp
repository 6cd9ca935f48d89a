// Kills a process that saves best scores, again and again at random points of its saves, and
// checks after every kill that the preferences file is whole and holds the last best score
// saved or the one being saved (the old value or the new one, never anything else).
//
//   sv_kill_during_save [--kills N] [--seed S] [--dir DIR]
//
// The kills rotate over three moments: after a random delay, just after the save's temporary
// file appears, and just after it has been renamed over the file (before the folder's sync).
// Prints one line per problem and a summary; exit status 1 if any kill damaged or lost the
// file.

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/prefs.h"

namespace {

namespace fs = std::filesystem;

enum class Moment { RandomDelay, TemporaryCreated, Renamed, Count };
const char* const kMomentNames[] = {"after a random delay", "just after the temporary appears",
                                    "just after the rename"};

// What the saver tells the watcher through a pipe, before and after each save.
struct Note {
    int32_t score;
    int32_t saved;  // 0: about to save, 1: saved
};

// The child: saves ever higher best scores until it is killed.
[[noreturn]] void Saver(const std::string& file, int32_t first, int notes) {
    sv::Log::SetStderr(false);
    sv::Prefs::SetPath(file);
    for (int32_t score = first;; ++score) {
        Note before{score, 0};
        if (::write(notes, &before, sizeof before) != sizeof before) ::_exit(3);
        sv::Prefs::SetInt("myScore", score);
        Note after{score, 1};
        if (::write(notes, &after, sizeof after) != sizeof after) ::_exit(3);
    }
}

// Waits up to `limit` for an inotify event on `name` (nullptr: any name starting with
// `prefix`) with one of `mask`'s bits.
bool WaitForEvent(int inotify, uint32_t mask, const std::string& name, bool prefix,
                  std::chrono::milliseconds limit) {
    alignas(inotify_event) char buffer[4096];
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{inotify, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (!(e->mask & mask) || e->len == 0) continue;
            const std::string got = e->name;
            if (prefix ? got.rfind(name, 0) == 0 : got == name) return true;
        }
    }
}

void Drain(int inotify) {
    char buffer[4096];
    while (::read(inotify, buffer, sizeof buffer) > 0) {
    }
}

std::optional<int> StoredScore(const std::string& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    try {
        return sv::JsonValue::Parse(text)["myScore"].asInt();
    } catch (const sv::JsonError& e) {
        problem = e.what();
        return std::nullopt;
    }
}

int Usage() {
    std::fprintf(stderr, "usage: sv_kill_during_save [--kills N] [--seed S] [--dir DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 1000;
    uint64_t seed = std::random_device{}();
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--kills")
            kills = std::atoi(argv[++i]);
        else if (a == "--seed")
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--dir")
            dir = argv[++i];
        else
            return Usage();
    }
    if (kills <= 0) return Usage();
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern = (fs::temp_directory_path() / "sv_kill_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
        dir = pattern;
    }
    const std::string file = (fs::path(dir) / "prefs.json").string();
    const std::string fileName = fs::path(file).filename().string();
    std::printf("kill_during_save: %d kills, seed %llu, file %s\n", kills,
                static_cast<unsigned long long>(seed), file.c_str());

    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0 || ::inotify_add_watch(inotify, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        return std::perror("inotify"), 1;

    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    // Scores start at 1, so 0 reads "none".
    int32_t lastSaved = 0;  // the old value: the newest save that returned
    int32_t next = 1;
    int problems = 0, oldSeen = 0, newSeen = 0;
    int perMoment[static_cast<int>(Moment::Count)] = {};

    for (int k = 0; k < kills; ++k) {
        const auto moment = static_cast<Moment>(k % static_cast<int>(Moment::Count));
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return std::perror("pipe"), 1;
        Drain(inotify);
        const pid_t child = ::fork();
        if (child < 0) return std::perror("fork"), 1;
        if (child == 0) {
            ::close(pipeFds[0]);
            Saver(file, next, pipeFds[1]);
        }
        ::close(pipeFds[1]);

        switch (moment) {
            case Moment::RandomDelay:
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
                break;
            case Moment::TemporaryCreated:
                WaitForEvent(inotify, IN_CREATE, fileName + ".tmp-", true, std::chrono::seconds(5));
                break;
            case Moment::Renamed:
                WaitForEvent(inotify, IN_MOVED_TO, fileName, false, std::chrono::seconds(5));
                break;
            case Moment::Count:
                break;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ++perMoment[static_cast<int>(moment)];

        int32_t inFlight = 0;  // the new value: a save that began and did not return
        Note note{};
        while (::read(pipeFds[0], &note, sizeof note) == sizeof note) {
            if (note.saved) {
                lastSaved = note.score;
                inFlight = 0;
            } else {
                inFlight = note.score;
            }
            next = note.score + 1;
        }
        ::close(pipeFds[0]);

        std::string problem;
        const std::optional<int> stored = StoredScore(file, problem);
        if (stored && lastSaved && *stored == lastSaved) {
            ++oldSeen;
        } else if (stored && inFlight && *stored == inFlight) {
            ++newSeen;
            lastSaved = *stored;
        } else if (!stored && problem.empty() && !lastSaved) {
            // Killed before the first save finished: no file yet, as before.
        } else {
            ++problems;
            const std::string held =
                stored ? std::to_string(*stored) : "nothing readable (" + problem + ")";
            std::string expected = lastSaved ? std::to_string(lastSaved) : "no file";
            if (inFlight) expected += " or " + std::to_string(inFlight);
            std::printf("kill %d (%s): file holds %s, expected %s\n", k + 1,
                        kMomentNames[static_cast<int>(moment)], held.c_str(), expected.c_str());
            lastSaved = stored.value_or(0);
        }
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".bad") != std::string::npos) {
                ++problems;
                std::printf("kill %d: a damaged copy appeared: %s\n", k + 1, e.path().c_str());
                fs::remove(e.path());
            }
    }

    // One last whole save: it removes what the killed saves left behind.
    sv::Log::SetStderr(false);
    sv::Prefs::SetPath(file);
    sv::Prefs::SetInt("myScore", next);
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != fileName && name != fileName + ".lock") ++leftovers;
    }
    std::printf(
        "kill_during_save: %d kills (%d %s, %d %s, %d %s); the file held the old value %d "
        "times and the new one %d times; %d problems; %d files left after a last save\n",
        kills, perMoment[0], kMomentNames[0], perMoment[1], kMomentNames[1], perMoment[2],
        kMomentNames[2], oldSeen, newSeen, problems, leftovers);
    if (ownDir) fs::remove_all(dir);
    return problems == 0 && leftovers == 0 ? 0 : 1;
}
