#pragma once
// One-to-one copies drawn straight into the pixels of a software renderer's target, with the
// arithmetic of SDL 2's own blit for them (BlitRGBtoRGBPixelAlphaMMX, picked on x86-64 for a
// copy with alpha into a target whose colour channels lie where the copy's do): each colour
// channel (s * a >> 8) + (d * (255 - a) >> 8), the alpha byte (a * 255 >> 8) + (da * (255 - a)
// >> 8), a pixel of alpha 0 left and one of 255 copied as it is. SDL's blit takes every pixel
// through a branch of its own; here four at a time (eight with AVX2), and runs of clear or
// opaque pixels at a compare each. Whether SDL at hand blends so is tried once per pair of formats
// (BlendsAsSdl): where it does not, the copies stay SDL's to draw.

#include <cstdint>

#include "platform/render/draw_list.h"

namespace sv {

// 32-bit pixels to draw into: `pitch` pixels from one row to the next; only the rectangle
// `clip` (within width x height) is drawn.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    } clip;
    uint32_t format = 0;  // its SDL pixel format
};

namespace surface_blit {

// Draws the w x h pixels at `src` (`srcPitch` pixels a row) with their top-left at (x, y) of
// `dst`, within its clip: blended by their alpha in the top byte, or copied as they are.
void Blend(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst);
void Copy(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst);

// Whether Blend gives the pixels that SDL's blend of a copy in `srcFormat` into a target in
// `dstFormat` gives, tried on every alpha over a spread of colours (once per pair; main thread).
bool BlendsAsSdl(uint32_t srcFormat, uint32_t dstFormat);

// Draws the quad `q` (AddQuad's corners, in the clip's own coordinates) of `image` blended, as
// its two triangles, with the arithmetic of SDL 2's software rasteriser for textured geometry
// whose corners differ in colour (a text's gradient): its half-pixel fixed point, top-left
// rule, texel and colour picked per pixel by barycentric division, and its slow blend. SDL
// divides six times a pixel; here each quotient is followed along the row by whole steps and
// remainders, to the same values. False (nothing drawn) when a corner's texel lies outside the
// image or the target's format is not one with 8-bit channels.
bool BlendQuadTriangles(const Bitmap& image, const DrawVertex* q, const PixelTarget& dst);
// Whether BlendQuadTriangles gives SDL's pixels for geometry textured in `textureFormat` drawn
// into `dstFormat`, tried on gradient quads at fractional places, in and across a viewport.
bool TrianglesAsSdl(uint32_t textureFormat, uint32_t dstFormat);

// Draws the upright one-to-one quad `q` of `image` (its corners on whole pixels in the clip's
// coordinates, its texture coordinates within their texels, the software path's rectangles)
// tinted by its colour and blended, as SDL's modulating blit draws such a rectangle. False
// (nothing drawn) when it is untinted (SDL's own blend, as Blend, serves it), mirrored, or
// reaches past the image.
bool BlendTintedQuad(const Bitmap& image, const DrawVertex* q, const PixelTarget& dst);
// Whether BlendTintedQuad gives SDL's pixels for such quads, as TrianglesAsSdl.
bool TintedAsSdl(uint32_t textureFormat, uint32_t dstFormat);

}  // namespace surface_blit
}  // namespace sv
