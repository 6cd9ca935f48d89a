#pragma once
// The PNG writer (libpng, deflate-compressed): screenshots and art contact sheets.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// How a PNG is packed. Screenshot: zlib's default level with libpng's adaptive row filters.
// Asset: a file the game reads at start-up: no row filters (the procedural art packs as small
// without them, and decoding skips the per-row unfiltering: half the read's work) at zlib's
// best level, which costs the build a little and the reader nothing.
enum class PngPacking { Screenshot, Asset };

// Writes `bitmap` as an 8-bit RGBA PNG. Returns false (and logs one line naming the file) when
// the image's pixels do not match its size or the file cannot be written; a file left half
// written is removed.
bool WritePng(const std::string& path, const Bitmap& bitmap,
              PngPacking packing = PngPacking::Screenshot);

}  // namespace sv
