#pragma once
// What the engine wrote as JSON, read back by another reader than the engine's (the library's
// own parser, with none of the engine's code between), in one compiled file: the library's
// header costs each suite that includes it several seconds to compile.

#include <map>
#include <string>
#include <string_view>

namespace sv::test {

// `text` written again compactly with the members of each object sorted by name, so that two
// texts of one value compare equal; "not JSON: <the reader's reason>" when it is not JSON.
std::string CanonicalJson(std::string_view text);

// The value at `pointer` ("/prefs/myScore": a JSON pointer) in `text`, as CanonicalJson writes
// it; "missing: <pointer>" when `text` holds none there.
std::string CanonicalJsonAt(std::string_view text, std::string_view pointer);

// An object whose every member is a whole number (a preferences file), member by member.
// False, with `error` saying why, for any other text.
bool ReadIntObject(std::string_view text, std::map<std::string, long long>& members,
                   std::string& error);

}  // namespace sv::test
