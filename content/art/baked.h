#pragma once
// The sprites that the build bakes from this folder's painting code: one PNG per sprite (and
// per frame of an animation) in the assets folder's `art/`, named by the sprite's cache key.
// The game reads those instead of painting at start-up; the painting code stays the source,
// and whatever cannot be read is painted as before.

#include <functional>
#include <string>
#include <vector>

#include "platform/render/sprite.h"

namespace sv::art {

// Reads sprites from `folder` from now on (the game's set-up: the assets folder's `art/`).
// Empty, the default and what tests use: every sprite is painted. Call before any sprite is
// built.
void UseBakedSprites(const std::string& folder);

// The baked file of a sprite (`key.png`) or of frame `index` of an animation (`key-index.png`).
std::string BakedSpriteFile(const std::string& key, int frame = -1);

// How a baked sprite's pixels are held. Whichever way, its file is checked whole as the sprite is
// loaded (image_file.h's CheckImageFile: every chunk's CRC), so that a damaged file is named
// then, once, and the sprite painted instead.
enum class Pixels {
    // Decoded whenever something wants them (the renderer, to upload or pose it) and not kept:
    // a run that never draws (headless) never decodes a sprite, and a window keeps what the
    // renderer made of them. Every sprite of the game but the window's icon.
    OnDemand,
    // The same for a large picture (a background), which a use takes larger.
    Picture,
    // Decoded at load and kept, for a reader that takes the pixels as they are (the window's
    // icon, handed to the system).
    Held,
};

namespace detail {
// Fills `out` from the baked file of `key` with the sprite's pivot (100 px per unit, as every
// sprite is drawn). False when baked sprites are off or the file cannot be read; the second
// logs one line naming the file. If a file that passed the check at load does not decode when
// its pixels are wanted (changed since), that is logged once and `paint` paints the pixels
// instead, once.
bool LoadBaked(const std::string& key, Vec2 pivot, Sprite& out, Pixels pixels = Pixels::OnDemand,
               std::function<Sprite()> paint = nullptr);
// The same for the `count` frames of an animation; false unless all of them can be read.
// `paint` paints them all (a frame whose file fails later takes its own from that).
bool LoadBakedFrames(const std::string& key, int count, std::vector<Sprite>& out,
                     std::function<std::vector<Sprite>()> paint = nullptr);
}  // namespace detail

}  // namespace sv::art
