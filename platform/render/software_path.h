#pragma once
// How SDL's software renderer (screenshots, a window without a GPU) draws a frame's quads: it
// copies an upright, one-to-one rectangle far faster than it rasterises two triangles (about
// four times), so each quad is drawn the fastest way that shows the same pixels:
//   - upright (also mirrored or quarter-turned) at its image's size: a rectangle, through the
//     run batcher, from a copy of the image turned to match;
//   - turned or scaled: blitted one to one from a posed copy (see posed_cache.h);
//   - anything else: as its triangles, through the run batcher.
// A GPU target keeps the plain geometry path. Where the target's pixels can be reached (the
// window's surface, an off-screen frame), untinted posed copies are drawn into them directly
// (surface_blit.h), with SDL's arithmetic but without its per-pixel branches and per-call work.

#include <cstdint>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/posed_cache.h"
#include "platform/render/surface_blit.h"

struct SDL_Renderer;

namespace sv {

class RunBatcher;

class SoftwarePath {
  public:
    // The target's own pixels, for posed copies drawn there directly: `view` (its clip) is
    // where the draw list's coordinates start; `blendFormat` is the copies' format whose blend
    // there matches SDL's (surface_blit::BlendsAsSdl), 0 when none does.
    // `triangles`: whether quads of more than one colour (a text's gradient) may be drawn
    // there as SDL rasterises them (surface_blit::TrianglesAsSdl for the textures' format).
    struct Direct {
        PixelTarget pixels;
        uint32_t blendFormat = 0;
        bool triangles = false;
        bool tinted = false;  // and tinted rectangles (surface_blit::TintedAsSdl)
    };

    SoftwarePath(SDL_Renderer* target, PosedImageCache& posed, RunBatcher& runs,
                 const Direct* direct = nullptr)
        : target_(target), posed_(posed), runs_(runs), direct_(direct) {}

    // Draws the quads of `batch` (its indices taken six at a time) in order.
    void DrawQuads(const DrawList& list, const DrawBatch& batch);
    // Whether the batches that `order` draws first, opaque posed copies drawn without a tint's
    // alpha, leave no pixel of the width x height view to show through (an opaque background):
    // then the view needs no clearing. Poses those copies (the draw then finds them made).
    bool CoversView(const DrawList& list, const std::vector<uint32_t>& order, int width,
                    int height);
    // The quad whose posed copy DrawQuads would ask for to draw the quad at `idx` of `batch`
    // (its indices' six), into `out`; false when it would draw that quad otherwise.
    static bool PosedQuad(const DrawList& list, const DrawBatch& batch, const int* idx,
                          DrawVertex (&out)[4]);

  private:
    // The posed copy that DrawQuads would blit for the quad at `idx`, if it would blit one.
    bool PosedFor(const DrawList& list, const DrawBatch& batch, const int* idx,
                  PosedImageCache::Placed& out);
    // Blits the posed copy of `image` for the quad `corners`; false when there is none.
    bool Blit(const std::shared_ptr<const Bitmap>& image, const DrawVertex* corners);
    // Draws an untinted copy into direct_'s pixels; false when it is SDL's to draw.
    bool DrawDirect(const PosedImageCache::Placed& placed);
    // Draws a quad whose corners differ in colour into direct_'s pixels as SDL's triangles;
    // false when it is SDL's to draw.
    bool DrawTrianglesDirect(const Bitmap& image, const DrawVertex* corners);
    // Draws a tinted one-to-one rectangle (UprightQuad's) into direct_'s pixels; false when it
    // is SDL's to draw.
    bool DrawTintedDirect(const Bitmap& image, const DrawVertex (&upright)[4]);

    SDL_Renderer* target_;
    PosedImageCache& posed_;
    RunBatcher& runs_;
    const Direct* direct_;
};

}  // namespace sv
