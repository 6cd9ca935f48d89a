#pragma once
// Reads a PNG (or any image SDL_image knows) from a file into a straight-alpha RGBA8 Bitmap:
// how the game loads the sprites that the build baked from the procedural art.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// Replaces `out` with the file's pixels and returns true; on a missing, unreadable or damaged
// file returns false, leaves `out` as it was and puts a one-line reason naming the file in
// `error`. Thread-safe (scene preparation reads on a worker).
bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error);

}  // namespace sv
