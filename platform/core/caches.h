#pragma once
// Caches of things that can be made again (textures, glyph atlases, procedural art). Each
// registers how to empty itself; when the system runs low on memory the app releases them all,
// on the main thread between frames. A released cache rebuilds what it held the next time it
// is asked, and what is in use (a sprite's image, a label's atlas) stays alive with its users.

#include <cstddef>
#include <functional>
#include <string>

namespace sv {

class Caches {
  public:
    // `what` names the entries ("textures"); `release` empties the cache and returns how many
    // entries it dropped. Registrations last for the process.
    static void Register(std::string what, std::function<size_t()> release);
    // Empties every cache; returns what was dropped, e.g. "12 textures, 3 glyph atlases".
    static std::string ReleaseAll();
};

}  // namespace sv
