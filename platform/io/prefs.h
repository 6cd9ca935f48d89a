#pragma once
// The preferences store: string-keyed integers kept in a JSON file of one object. Every change
// is saved at once, atomically and durably (a temporary file of its own, fsync, rename, fsync of
// the folder), under an advisory lock ("<file>.lock") for the save's read-modify-write: the file
// is read again, this instance's changes applied, and the result written, so two instances of
// the game never interleave their saves or drop each other's keys. A damaged file is reported
// in one log line naming it, kept aside as "<file>.bad" (then ".bad.1", …: a copy is never
// overwritten) and read as empty. Only a regular file of at most kJsonMaxBytes is read; anything
// else is reported and never written over.
//
// A save never waits: when the lock is held elsewhere or a step fails (a full disk), the change
// stays pending, is reported in one log line, and is tried again by Service on the next frames
// (after 1, 2, 4 … up to 64 frames), by RetryNow (a scene change, the app going to the
// background) and by Flush at exit, which alone may wait. The game reads its own changes
// (GetInt, All) whether stored or pending; Stored and Pending tell them apart.

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sv {

class Prefs {
  public:
    // The file to use; empty: the per-user pref path of the game. Loads it lazily.
    static void SetPath(const std::string& path);
    static const std::string& path();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Several changes (a value, or nullopt to delete the key) made in one save: the file holds
    // all of them or none, so a crash never leaves half of a set of keys that belong together.
    static void Apply(const std::map<std::string, std::optional<int>>& changes);
    // What the game reads: the stored values with the pending changes applied.
    static std::map<std::string, int> All();
    // What the file is known to hold: read from it or saved to it (and confirmed durable).
    static std::map<std::string, int> Stored();
    // The changes the file is not known to hold yet: a new value, or nullopt for a deleted key.
    static std::map<std::string, std::optional<int>> Pending();

    // Once a frame: tries a pending save again when its back-off has run out. Never waits.
    static void Service();
    // Tries a pending save at once, whatever its back-off. Never waits.
    static void RetryNow();
    // Tries a pending save again and again for up to `limit` while its failure may pass (the
    // lock held elsewhere, a full disk), sleeping in between: for the exit, when no frame waits.
    // A change still not saved then is logged. True when nothing is pending.
    static bool Flush(std::chrono::milliseconds limit);

    // Where the file system keeps written files in memory until a sync of its own (a browser's
    // storage), a save counts as stored only once that sync has finished. The hook runs after
    // each save has reached the file, with the save's number: true, the save is durable now;
    // false, the platform calls ConfirmDurable(save, …) when its sync ends (later, on the main
    // thread). Until then the save's changes read as pending; a failed sync makes them unsaved
    // again, to be saved anew. Without a hook (native) a save is durable when it returns.
    using DurableHook = std::function<bool(std::uint64_t save)>;
    static void SetDurableHook(DurableHook hook);
    static void ConfirmDurable(std::uint64_t save, bool durable, const std::string& problem = {});
    // A hook after each save that reached the file, the save durable when it returns (a copy
    // made at once); nullptr: none. The same as a durable hook that answers true.
    static void SetOnSaved(std::function<void()> hook);

    // Forgets what was loaded and what is pending (tests); the file is read again on next use.
    static void Unload();
};

namespace detail {
// The system calls a save makes where it can fail, replaceable by tests to inject faults.
struct PrefsSystemCalls {
    int (*link)(const char* from, const char* to);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
PrefsSystemCalls& PrefsCalls();
// The real ones.
PrefsSystemCalls RealPrefsCalls();
}  // namespace detail

}  // namespace sv
