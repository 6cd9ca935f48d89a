#pragma once
// Reads a PNG (or any other image SDL_image knows) from a file into a straight-alpha RGBA8
// Bitmap: how the game loads the sprites that the build baked from the procedural art. A PNG
// is decoded by libpng straight into the bitmap's rows, with no second copy of the image on
// the way.

#include <string>

#include "platform/render/sprite.h"

namespace sv {

// Sides beyond this are not an image of ours: refused before anything is allocated.
inline constexpr int kMaxImageSide = 16384;

// Replaces `out` with the file's pixels and returns true; on a missing, unreadable or damaged
// file returns false, leaves `out` as it was and puts a one-line reason naming the file in
// `error`. Thread-safe (scene preparation reads on a worker).
bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error);
// The image's size from its header alone (a PNG's; another format is read whole).
bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error);
// Hands the file's rows to `row` from the top, each only for the call; for a PNG no more than
// one row is held. An interlaced PNG cannot be read so (false, with the reason).
bool ReadImageRows(const std::string& path, const Bitmap::RowSink& row, std::string& error);

}  // namespace sv
