#pragma once
// A small PNG writer (uncompressed deflate blocks): screenshots and art contact sheets.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// Writes `bitmap` as an 8-bit RGBA PNG. Returns false (and logs) when the file cannot be written.
bool WritePng(const std::string& path, const Bitmap& bitmap);

}  // namespace sv
