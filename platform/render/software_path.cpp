#include "platform/render/software_path.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/render/posed_cache.h"
#include "platform/render/run_batcher.h"
#include "platform/render/texture_cache.h"

namespace sv {
namespace {

// std::round (halves away from zero, bit for bit) without the call into libm that x86-64 makes
// for it: an upright quad is rounded a dozen times.
float RoundPixel(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;  // 2^23 and above are whole (or NaN, infinite)
    float t = std::copysign(static_cast<float>(static_cast<int32_t>(x)), x);
    if (std::fabs(x - t) >= 0.5f) t += std::copysign(1.0f, x);
    return t;
}

// The quad's four corners in AddQuad's order, when its six indices are those AddQuad makes:
// (a, a+1, a+2) and (a, a+2, a+3).
const DrawVertex* AsQuad(const DrawVertex* v, const int* idx) {
    const int a = idx[0];
    if (idx[1] != a + 1 || idx[2] != a + 2 || idx[3] != a || idx[4] != a + 2 || idx[5] != a + 3)
        return nullptr;
    return v + a;
}

// SDL's software renderer draws a quad as a fast rectangle copy only when it is axis-aligned,
// one colour, its first vertex the top-left and its texture running left to right, top to
// bottom; otherwise it rasterises two triangles. A sprite turned about y, or by a multiple of
// 90 degrees, is such a rectangle with its image mirrored or turned, so it is rewritten in that
// order and drawn from a copy of its image turned to match (`variant`: kFlipX, kFlipY,
// kTranspose). False for quads that do not fit.
bool UprightQuad(const DrawVertex* q, DrawVertex (&out)[4], int& variant) {
    if (!(q[0].color == q[1].color && q[0].color == q[2].color && q[0].color == q[3].color))
        return false;
    float minX = q[0].position.x, maxX = minX, minY = q[0].position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, q[k].position.x), maxX = std::max(maxX, q[k].position.x);
        minY = std::min(minY, q[k].position.y), maxY = std::max(maxY, q[k].position.y);
    }
    auto near = [](float x, float y, float eps) { return std::fabs(x - y) < eps; };
    // Each vertex must sit on its own corner of the bounding rectangle.
    Vec2 uv[2][2];  // [bottom][right]
    bool seen[2][2] = {};
    for (int k = 0; k < 4; ++k) {
        const Vec2 p = q[k].position;
        const int right = near(p.x, minX, 1e-3f) ? 0 : near(p.x, maxX, 1e-3f) ? 1 : -1;
        const int bottom = near(p.y, minY, 1e-3f) ? 0 : near(p.y, maxY, 1e-3f) ? 1 : -1;
        if (right < 0 || bottom < 0 || seen[bottom][right]) return false;
        seen[bottom][right] = true;
        uv[bottom][right] = q[k].uv;
    }
    Vec2 tl = uv[0][0], tr = uv[0][1], bl = uv[1][0], br = uv[1][1];
    auto same = [&](float x, float y) { return near(x, y, 1e-6f); };
    variant = 0;
    if (same(tl.x, bl.x) && same(tr.x, br.x) && same(tl.y, tr.y) && same(bl.y, br.y)) {
        // u runs along x and v along y, as the image lies
    } else if (same(tl.y, bl.y) && same(tr.y, br.y) && same(tl.x, tr.x) && same(bl.x, br.x)) {
        // a quarter turn: v runs along x, so draw from the transposed image
        variant |= kTranspose;
        for (Vec2* c : {&tl, &tr, &bl, &br})
            *c = {c->y, c->x};
    } else {
        return false;
    }
    float u0 = tl.x, u1 = tr.x, v0 = tl.y, v1 = bl.y;
    if (u0 > u1) {
        variant |= kFlipX;
        u0 = 1 - u0, u1 = 1 - u1;
    }
    if (v0 > v1) {
        variant |= kFlipY;
        v0 = 1 - v0, v1 = 1 - v1;
    }
    // SDL truncates a rectangle's position and size separately, which opens a one-pixel gap
    // where two quads meet at a fractional edge (nine-slice panels); whole pixels close it.
    const float left = RoundPixel(minX), right = RoundPixel(maxX);
    const float top = RoundPixel(minY), bottom = RoundPixel(maxY);
    const Color32 c = q[0].color;
    out[0] = {{left, top}, c, {u0, v0}};
    out[1] = {{right, top}, c, {u1, v0}};
    out[2] = {{right, bottom}, c, {u1, v1}};
    out[3] = {{left, bottom}, c, {u0, v1}};
    return true;
}

// Whether the upright rectangle `q` (UprightQuad's output for `variant`) shows its texels other
// than one to one.
bool Scaled(const Bitmap& image, int variant, const DrawVertex (&q)[4]) {
    const bool transpose = (variant & kTranspose) != 0;
    const float iw = static_cast<float>(transpose ? image.height : image.width);
    const float ih = static_cast<float>(transpose ? image.width : image.height);
    const float w = std::fabs(q[1].uv.x - q[0].uv.x) * iw;
    const float h = std::fabs(q[3].uv.y - q[0].uv.y) * ih;
    return std::fabs(w - (q[1].position.x - q[0].position.x)) > 1e-3f ||
           std::fabs(h - (q[3].position.y - q[0].position.y)) > 1e-3f;
}

// SDL finds the texels of a rectangle it is handed as geometry by truncating u x width and
// v x height; where a coordinate is a whole texel over a size that is not a power of two
// (a glyph atlas 47 rows tall), the float product can fall just short of it, and SDL then
// stretches the rectangle from a texel further up or left, a row or column more, through its
// scaling blit. Each one-to-one coordinate is moved a quarter texel into its texel, so that it
// truncates to the texel it names.
void OnTexels(const Bitmap& image, int variant, DrawVertex (&q)[4]) {
    const bool transpose = (variant & kTranspose) != 0;
    const float iw = static_cast<float>(transpose ? image.height : image.width);
    const float ih = static_cast<float>(transpose ? image.width : image.height);
    for (DrawVertex& v : q)
        v.uv = {(std::round(v.uv.x * iw) + 0.25f) / iw, (std::round(v.uv.y * ih) + 0.25f) / ih};
}

constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};

// The quad with its corners on whole pixels, as it is posed.
void Whole(const DrawVertex* corners, DrawVertex (&whole)[4]) {
    for (int k = 0; k < 4; ++k)
        whole[k] = {{RoundPixel(corners[k].position.x), RoundPixel(corners[k].position.y)},
                    corners[k].color,
                    corners[k].uv};
}

}  // namespace

bool SoftwarePath::PosedQuad(const DrawList& list, const DrawBatch& batch, const int* idx,
                             DrawVertex (&out)[4]) {
    const DrawVertex* corners = AsQuad(list.vertices.data(), idx);
    if (!corners || !batch.image) return false;
    DrawVertex upright[4];
    int variant = 0;
    if (UprightQuad(corners, upright, variant)) {
        if (!Scaled(*batch.image, variant, upright)) return false;  // drawn as a rectangle
        Whole(corners, out);
        return true;
    }
    std::copy_n(corners, 4, out);
    return true;
}

bool SoftwarePath::PosedFor(const DrawList& list, const DrawBatch& batch, const int* idx,
                            PosedImageCache::Placed& out) {
    DrawVertex quad[4];
    return PosedQuad(list, batch, idx, quad) && posed_.Get(batch.image, quad, out);
}

bool SoftwarePath::CoversView(const DrawList& list, const std::vector<uint32_t>& order, int width,
                              int height) {
    // The rows of the view that copies spanning its whole width cover, as spans [top, bottom).
    // Enough for a background of pieces stacked up the view; anything else clears as before.
    struct Span {
        int top, bottom;
    };
    Span spans[8];
    int count = 0;
    auto collect = [&] {
        for (uint32_t bi : order) {
            const DrawBatch& b = list.batches[bi];
            if (b.indexCount == 0 || b.layer < list.coveredBelow) continue;
            if (b.indexCount % 6 != 0) return;
            const int* idx = list.indices.data() + b.firstIndex;
            for (uint32_t i = 0; i < b.indexCount; i += 6) {
                PosedImageCache::Placed p;
                if (count == static_cast<int>(std::size(spans)) || !PosedFor(list, b, idx + i, p) ||
                    !p.opaque || p.color.a != 255 || p.x > 0 || p.x + p.w < width)
                    return;
                spans[count++] = {std::max(p.y, 0), std::min(p.y + p.h, height)};
            }
        }
    };
    collect();
    // Few spans (a background's two or three pieces): sorted by insertion.
    for (int k = 1; k < count; ++k)
        for (int m = k; m > 0 && spans[m].top < spans[m - 1].top; --m)
            std::swap(spans[m], spans[m - 1]);
    int reached = 0;
    for (int k = 0; k < count && spans[k].top <= reached; ++k)
        reached = std::max(reached, spans[k].bottom);
    return height > 0 && reached >= height;
}

void SoftwarePath::DrawQuads(const DrawList& list, const DrawBatch& batch) {
    const DrawVertex* v = list.vertices.data();
    const int* idx = list.indices.data() + batch.firstIndex;
    for (uint32_t i = 0; i < batch.indexCount; i += 6) {
        const DrawVertex* corners = AsQuad(v, idx + i);
        DrawVertex upright[4];
        int variant = 0;
        if (corners && UprightQuad(corners, upright, variant)) {
            if (batch.image && Scaled(*batch.image, variant, upright)) {
                // SDL stretches into a temporary surface and then blends that; a copy made at
                // the rectangle's size is blended directly.
                DrawVertex whole[4];
                Whole(corners, whole);
                if (Blit(batch.image, whole)) continue;
            } else if (batch.image) {
                OnTexels(*batch.image, variant, upright);
                if (variant == 0 && DrawTintedDirect(*batch.image, upright)) continue;
            }
            runs_.Use(batch.image, batch.image ? variant : 0);
            runs_.Append(upright, kQuad, 6);
            continue;
        }
        if (corners && batch.image &&
            (Blit(batch.image, corners) || DrawTrianglesDirect(*batch.image, corners)))
            continue;
        runs_.Use(batch.image, 0);
        runs_.Append(v, idx + i, 6);
    }
}

inline bool SoftwarePath::Blit(const std::shared_ptr<const Bitmap>& image,
                               const DrawVertex* corners) {
    PosedImageCache::Placed placed;
    if (!posed_.Get(image, corners, placed)) return false;
    runs_.Flush();  // what came before is drawn first
    const Color32 tint = placed.color;
    if (direct_ && tint == Color32{255, 255, 255, 255} && DrawDirect(placed)) return true;
    const SDL_Rect from{0, 0, placed.w, placed.h}, dest{placed.x, placed.y, placed.w, placed.h};
    SDL_SetTextureColorMod(placed.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(placed.texture, tint.a);
    // Blending an opaque copy at full alpha gives its own pixels: copied, at half the cost.
    SDL_SetTextureBlendMode(
        placed.texture, placed.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(target_, placed.texture, &from, &dest);
    return true;
}

bool SoftwarePath::DrawTrianglesDirect(const Bitmap& image, const DrawVertex* corners) {
    if (!direct_ || !direct_->triangles ||
        (corners[0].color == corners[1].color && corners[0].color == corners[2].color &&
         corners[0].color == corners[3].color))
        return false;
    runs_.Flush();
    SDL_RenderFlush(target_);
    return surface_blit::BlendQuadTriangles(image, corners, direct_->pixels);
}

bool SoftwarePath::DrawTintedDirect(const Bitmap& image, const DrawVertex (&upright)[4]) {
    if (!direct_ || !direct_->tinted || upright[0].color == Color32{255, 255, 255, 255} ||
        !image.complete())
        return false;
    runs_.Flush();
    SDL_RenderFlush(target_);
    return surface_blit::BlendTintedQuad(image, upright, direct_->pixels);
}

bool SoftwarePath::DrawDirect(const PosedImageCache::Placed& placed) {
    // As Blit's SDL_RenderCopy would: an opaque copy in the target's own format copied row by
    // row, a translucent one in the format that blends as SDL's does blended; anything else
    // (an opaque copy with alpha, which SDL converts) is left to SDL.
    Uint32 format = 0;
    if (SDL_QueryTexture(placed.texture, &format, nullptr, nullptr, nullptr) != 0) return false;
    const PixelTarget& t = direct_->pixels;
    const bool copy = placed.opaque && format == t.format;
    if (!copy && (placed.opaque || format != direct_->blendFormat || format == 0)) return false;
    // A software renderer's streaming texture locks as its own pixels (posed_cache.h).
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(placed.texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_RenderFlush(target_);  // what SDL still holds queued lies below
    const auto* src = static_cast<const uint32_t*>(pixels);
    const int x = t.clip.x + placed.x, y = t.clip.y + placed.y;
    if (copy)
        surface_blit::Copy(src, pitch / 4, placed.w, placed.h, x, y, t);
    else
        surface_blit::Blend(src, pitch / 4, placed.w, placed.h, x, y, t);
    SDL_UnlockTexture(placed.texture);
    return true;
}

}  // namespace sv
