#pragma once
// The state snapshot: one JSON object written at exit (--state) or by a script's `state`
// command, with the frame, scene and time scale, the game's fields, live objects per tag, the
// preferences and what the ads SDK shows. `prefs` holds what the preferences file is known to
// hold; `prefsPending` the changes it does not hold yet (a save that failed and is tried again,
// a sync not yet confirmed): key -> new value, or null for a deleted key; empty when all is
// stored.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/json.h"

namespace sv {

// A JSON object being filled, with dotted paths for nesting ("panels.startManager"). Names
// that are data (preference keys, tags, ad unit keys) go through SetMember, which takes the
// member's key as it is: a key holding "." stays one key.
class StateWriter {
  public:
    void Set(std::string_view path, double value);
    void Set(std::string_view path, long value);
    void Set(std::string_view path, int value) { Set(path, static_cast<long>(value)); }
    void Set(std::string_view path, bool value);
    void Set(std::string_view path, std::string_view value);
    void Set(std::string_view path, const std::string& value) {
        Set(path, std::string_view(value));
    }
    void Set(std::string_view path, const char* value) { Set(path, std::string_view(value)); }
    void SetNumbers(std::string_view path, std::span<const double> numbers);
    void SetNull(std::string_view path);
    // An object at `path`, empty until members are set in it.
    void SetObject(std::string_view path);
    // Member `key` of the object at the dotted `group`.
    void SetMember(std::string_view group, std::string_view key, long value);
    void SetMember(std::string_view group, std::string_view key, std::string_view value);
    void SetMemberNull(std::string_view group, std::string_view key);
    // Throws JsonError when a text is not valid UTF-8.
    std::string Dump() const { return doc_.Dump(2); }

  private:
    template <class T>
    void SetAt(std::string_view path, std::optional<std::string_view> key, const T& value);
    JsonObjectWriter doc_;
};

using SnapshotFields = std::function<void(StateWriter&)>;

// The snapshot as the text WriteState writes; nothing, with `error` set, when a text in it is
// not valid UTF-8.
std::optional<std::string> StateText(const SnapshotFields& gameFields, std::string& error);

// Writes the snapshot to `path`, with `gameFields` adding the game's own. False with one logged
// error when it cannot be written.
bool WriteState(const std::string& path, const SnapshotFields& gameFields);

}  // namespace sv
