#pragma once
// The PNG writer (libpng, deflate-compressed): screenshots and art contact sheets.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// Writes `bitmap` as an 8-bit RGBA PNG. Returns false (and logs one line naming the file) when
// the image's pixels do not match its size or the file cannot be written; a file left half
// written is removed.
bool WritePng(const std::string& path, const Bitmap& bitmap);

}  // namespace sv
