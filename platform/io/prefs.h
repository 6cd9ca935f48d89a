#pragma once
// The preferences store: string-keyed integers kept in a JSON file of one object. Every change
// is saved at once, atomically and durably (a temporary file of its own, fsync, rename, fsync of
// the folder), under an advisory lock ("<file>.lock") for the save's read-modify-write: the file
// is read again, this instance's changes applied, and the result written, so two instances of
// the game never interleave their saves or drop each other's keys. A damaged file is reported
// in one log line naming it, kept aside as "<file>.bad" (then ".bad.1", …: a copy is never
// overwritten) and read as empty. Only a regular file of at most kJsonMaxBytes is read; anything
// else is reported and never written over.

#include <functional>
#include <map>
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
    static std::map<std::string, int> All();
    // Forgets what was loaded (tests); the file is read again on next use.
    static void Unload();
    // Called after each save that reached the file, under the store's lock (the web build
    // copies the file to the browser's storage); nullptr: none.
    static void SetOnSaved(std::function<void()> hook);
};

}  // namespace sv
