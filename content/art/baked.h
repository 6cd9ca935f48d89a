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

// How a baked sprite's pixels are held: in memory, or read from its file whenever the renderer
// wants them (a large picture that it poses or uploads once per window size, such as a
// background: megabytes that need not stay).
enum class Pixels { Held, OnDemand };

namespace detail {
// Fills `out` from the baked file of `key` with the sprite's pivot (100 px per unit, as every
// sprite is drawn). False when baked sprites are off or the file cannot be read; the second
// logs one line naming the file. A sprite read on demand reads only the file's header here; if
// the rest turns out damaged when the renderer reads it, that is logged once and `paint`
// paints the pixels instead.
bool LoadBaked(const std::string& key, Vec2 pivot, Sprite& out, Pixels pixels = Pixels::Held,
               std::function<Sprite()> paint = nullptr);
// The same for the `count` frames of an animation; false unless all of them can be read.
bool LoadBakedFrames(const std::string& key, int count, std::vector<Sprite>& out);
}  // namespace detail

}  // namespace sv::art
