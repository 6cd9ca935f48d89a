#pragma once
// The PNG writer (libpng, deflate-compressed): screenshots and art contact sheets.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// How a PNG is packed. Screenshot: zlib's default level with libpng's adaptive row filters.
// Asset: a file the game reads at start-up, at zlib's best level with whichever row filter
// packs that image smallest (each is tried): the build pays for the tries and the reader
// nothing, and the file the game and the web page download shrinks by a third where the art
// is soft (explosions, backgrounds) and stays as small where it is flat (panels, unfiltered).
enum class PngPacking { Screenshot, Asset };

// Writes `bitmap` as an 8-bit RGBA PNG. Returns false (and logs one line naming the file) when
// the image's pixels do not match its size or the file cannot be written; a file left half
// written is removed.
bool WritePng(const std::string& path, const Bitmap& bitmap,
              PngPacking packing = PngPacking::Screenshot);

}  // namespace sv
