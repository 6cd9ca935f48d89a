/*
 * Draws 32-bit pixels on the CPU with the arithmetic SDL uses, and finds out by trial whether the
 * results agree. Plain copies and blends are clipped first and then run row by row, through an
 * AVX2 routine where the processor has one. Textured quads go either through a triangle rasteriser
 * or, when upright and of one tint, through a rectangle loop; both end in the same per-pixel blend
 * and refuse a quad before they write anything. The probes draw fixed pseudo-random pixels with
 * SDL and with this code, compare them, and remember the answer for that pair of formats. A
 * routine can stand in for SDL only with a pair its probe has accepted.
 */
#include "platform/render/surface_blit.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 where the compiler can build a function for it and ask the processor at run time.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
#define SV_BLEND_AVX2 1
#include <immintrin.h>
#else
#define SV_BLEND_AVX2 0
#endif

namespace sv::surface_blit {
namespace {

// The part of a w x h copy at (x, y) that falls inside the target's clip: false when none.
struct Clipped {
    // Both pointers stand at the first visible pixel. The fields are set only when Clip returns
    // true, and w and h are then above zero.
    const uint32_t* src;
    uint32_t* dst;
    int w, h;
};

// Pitches count pixels, not bytes. The clip is cut to the target's own size as well, so a clip
// larger than the target does no harm.
bool Clip(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& t,
          Clipped& out) {
    const int left = std::max({x, t.clip.x, 0}), top = std::max({y, t.clip.y, 0});
    const int right = std::min({x + w, t.clip.x + t.clip.w, t.width});
    const int bottom = std::min({y + h, t.clip.y + t.clip.h, t.height});
    if (!src || !t.pixels || right <= left || bottom <= top) return false;
    // What is cut off the left and top is skipped in the source too: a copy 10 wide at x = -3 with
    // a clip from 0 starts at source column 3 and is 7 wide. The cast comes before the
    // multiplication so that the offset is not worked out in int.
    out = {src + static_cast<ptrdiff_t>(top - y) * srcPitch + (left - x),
           t.pixels + static_cast<ptrdiff_t>(top) * t.pitch + left, right - left, bottom - top};
    return true;
}

#if !defined(__SSE2__)
// Must give the same result as Blend4. Both products are shifted down separately, so both round
// down: colour 200 at alpha 128 over 100 gives 100 + 49 = 149, and a target alpha of 255 becomes
// 127 + 126 = 253.
uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    // Not just a shortcut: the formula below would turn an opaque 255 into 255 * 255 >> 8 = 254.
    if (a == 255) return s;
    const uint32_t na = 255 - a;
    uint32_t out = (((a * 255) >> 8) + (((d >> 24) * na) >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((((s >> shift) & 255) * a) >> 8) + ((((d >> shift) & 255) * na) >> 8)) << shift;
    return out;
}
#endif

#if defined(__SSE2__)
// Four pixels at once: those of alpha 0 keep the target's, those of 255 take the copy's.
inline void Blend4(const uint32_t* s, uint32_t* d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i a = _mm_srli_epi32(sp, 24);
    const __m128i clear = _mm_cmpeq_epi32(a, zero);
    // With four clear pixels the target is neither read nor written.
    if (_mm_movemask_epi8(clear) == 0xFFFF) return;
    const __m128i opaque = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    __m128i* out = reinterpret_cast<__m128i*>(d);
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
        _mm_storeu_si128(out, sp);
        return;
    }
    const __m128i dp = _mm_loadu_si128(out);
    // Each pixel's alpha byte is multiplied by 255 where its colours are by their alpha.
    const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    // The exclusive or with 0xFF gives 255 - a for an alpha of 0 to 255. Products reach at most
    // 255 * 255 = 65025, which fits an unsigned 16-bit lane, so the low half of the multiplication
    // is the whole of it and the logical shift is right.
    const __m128i ff = _mm_set1_epi16(0xFF);
    auto half = [&](__m128i s16, __m128i d16, __m128i a16) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a16, alphaLane)), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a16, ff)), 8));
    };
    // Unpacking a2 with itself repeats it once more, so that the four 16-bit lanes of a pixel hold
    // its alpha, in step with the channels widened by the unpacks with zero.
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // a in both halves
    const __m128i mixed = _mm_packus_epi16(
        half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), _mm_unpacklo_epi32(a2, a2)),
        half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), _mm_unpackhi_epi32(a2, a2)));
    // Clear and opaque pixels must bypass the formula even in a mixed group, since it would lower
    // a 255 to 254 in either case. The two masks pick the untouched value there and the blended
    // one elsewhere.
    const __m128i kept = _mm_or_si128(_mm_and_si128(clear, dp), _mm_and_si128(opaque, sp));
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), mixed), kept));
}
#endif

// The last one to three pixels of a row, padded with clear ones.
template <class Four>
inline void BlendTail(const uint32_t* s, uint32_t* d, int n, Four four) {
    // Working on copies keeps the four-pixel load and store from running past the end of the row.
    // The padding has alpha 0, and only the first n results are written back.
    uint32_t from[4] = {}, into[4] = {};
    for (int k = 0; k < n; ++k)
        from[k] = s[k], into[k] = d[k];
    four(from, into);
    for (int k = 0; k < n; ++k)
        d[k] = into[k];
}

// Both pitches are in pixels. The vector path and the scalar path must agree, because which of
// them is built depends on the target processor.
void BlendRect(const uint32_t* s, int sPitch, uint32_t* d, int dPitch, int w, int h) {
    for (int j = 0; j < h; ++j, s += sPitch, d += dPitch) {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= w; i += 4)
            Blend4(s + i, d + i);
        if (i < w) BlendTail(s + i, d + i, w - i, Blend4);
#else
        for (; i < w; ++i)
            d[i] = BlendPixel(s[i], d[i]);
#endif
    }
}

#if SV_BLEND_AVX2
// Eight pixels at once where the processor has AVX2: the same arithmetic, lane for lane (the
// 256-bit unpacks and packs work within each 128-bit half, as Blend4 does in its one).
__attribute__((target("avx2"))) inline __m256i HalfAvx2(__m256i s16, __m256i d16, __m256i a16) {
    // The top 16-bit lane of a pixel is its alpha, which sits in the highest byte; or-ing 0xFF
    // into that lane makes its factor 255 whatever the alpha is.
    const __m256i alphaLane =
        _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    return _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(a16, alphaLane)), 8),
        _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_xor_si256(a16, _mm256_set1_epi16(0xFF))),
                          8));
}

// The target attribute lets this one function use AVX2 while the rest of the file is built without
// it, so it may be called only after the processor check in ChooseBlend.
__attribute__((target("avx2"))) void BlendRectAvx2(const uint32_t* s, int sPitch, uint32_t* d,
                                                   int dPitch, int w, int h) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    for (int j = 0; j < h; ++j, s += sPitch, d += dPitch) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i a = _mm256_srli_epi32(sp, 24);
            const __m256i clear = _mm256_cmpeq_epi32(a, zero);
            // The mask has one bit for each of 32 bytes, so a full one is -1 as an int.
            if (_mm256_movemask_epi8(clear) == -1) continue;
            const __m256i opaque = _mm256_cmpeq_epi32(a, full);
            __m256i* out = reinterpret_cast<__m256i*>(d + i);
            if (_mm256_movemask_epi8(opaque) == -1) {
                _mm256_storeu_si256(out, sp);
                continue;
            }
            const __m256i dp = _mm256_loadu_si256(out);
            const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
            const __m256i mixed = _mm256_packus_epi16(
                HalfAvx2(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero),
                         _mm256_unpacklo_epi32(a2, a2)),
                HalfAvx2(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero),
                         _mm256_unpackhi_epi32(a2, a2)));
            const __m256i kept =
                _mm256_or_si256(_mm256_and_si256(clear, dp), _mm256_and_si256(opaque, sp));
            _mm256_storeu_si256(
                out,
                _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(clear, opaque), mixed), kept));
        }
        // Up to seven pixels are left here: a row of 15 is done as 8, then 4, then a padded 3.
        if (i + 4 <= w) Blend4(s + i, d + i), i += 4;
        if (i < w) BlendTail(s + i, d + i, w - i, Blend4);
    }
}
#endif

using BlendRectFn = void (*)(const uint32_t*, int, uint32_t*, int, int, int);

BlendRectFn ChooseBlend() {
#if SV_BLEND_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return BlendRectAvx2;
#endif
    return BlendRect;
}

}  // namespace

// The position is in target coordinates and is not moved by the clip's origin. A copy that falls
// wholly outside, or a null buffer, draws nothing.
void Blend(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst) {
    // The processor is asked once, at the first call; the language makes that initialisation
    // happen once even if several threads arrive together.
    static const BlendRectFn blend = ChooseBlend();
    Clipped c;
    if (Clip(src, srcPitch, w, h, x, y, dst, c)) blend(c.src, srcPitch, c.dst, dst.pitch, c.w, c.h);
}

// Replaces the target's pixels, alpha included, with no blending. Rows go through memcpy, so
// source and target must not overlap.
void Copy(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst) {
    Clipped c;
    if (!Clip(src, srcPitch, w, h, x, y, dst, c)) return;
    for (int j = 0; j < c.h; ++j)
        std::memcpy(c.dst + static_cast<ptrdiff_t>(j) * dst.pitch,
                    c.src + static_cast<ptrdiff_t>(j) * srcPitch, static_cast<size_t>(c.w) * 4);
}

namespace {

// Whether `s` shows the w x h pixels `want`: the bits of its channels (a target without alpha
// shows only its colours: its spare byte is not compared).
bool Shows(const SDL_Surface* s, const std::vector<uint32_t>& want, int w, int h) {
    // With no alpha mask the top byte drops out: 0xff102030 and 0x00102030 then count as equal.
    // SDL's pitch is in bytes, hence the byte pointer below, while `want` is packed with w pixels
    // to a row.
    const uint32_t shown =
        s->format->Rmask | s->format->Gmask | s->format->Bmask | s->format->Amask;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x)
            if ((row[x] ^ want[static_cast<size_t>(y) * w + x]) & shown) return false;
    }
    return true;
}

// A probe's answer for a pair of formats, tried once (main thread).
template <class Try>
bool Probed(uint32_t a, uint32_t b, Try attempt) {
    // The list belongs to one instantiation of the template. As a lambda has a type of its own,
    // each probe that passes one keeps its own answers, and the same pair of formats can be asked
    // of different probes without mixing them up.
    struct Tried {
        uint32_t a, b;
        bool same;
    };
    static std::vector<Tried> tried;
    for (const Tried& t : tried)
        if (t.a == a && t.b == b) return t.same;
    // A failure to set up the trial is remembered as false as well, so it is not tried again.
    const bool same = attempt();
    tried.push_back({a, b, same});
    return same;
}

}  // namespace

bool BlendsAsSdl(uint32_t srcFormat, uint32_t dstFormat) {
    return Probed(srcFormat, dstFormat, [&] {
        int bpp = 0, dstBpp = 0;
        Uint32 r, g, b, a, dr, dg, db, da;
        // Blend assumes alpha in the top byte and the colours in the same places on both sides;
        // other pairs are turned down before a surface is made. The target's alpha mask is left
        // out of the test, as it may have none.
        bool same = SDL_PixelFormatEnumToMasks(srcFormat, &bpp, &r, &g, &b, &a) &&
                    SDL_PixelFormatEnumToMasks(dstFormat, &dstBpp, &dr, &dg, &db, &da) &&
                    bpp == 32 && dstBpp == 32 && a == 0xff000000u && r == dr && g == dg && b == db;
        // Every alpha, in its column, over rows of colours spread across both pixels' channels.
        constexpr int kW = 256, kH = 16;
        SDL_Surface* from =
            same ? SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, srcFormat) : nullptr;
        SDL_Surface* into =
            same ? SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, dstFormat) : nullptr;
        // The pixels are reached directly below, without SDL_LockSurface, so surfaces that need
        // locking are refused.
        same = from && into && !SDL_MUSTLOCK(from) && !SDL_MUSTLOCK(into) &&
               SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND) == 0;
        if (same) {
            // A fixed seed gives the same pixels on each run, so the answer is repeatable.
            uint32_t seed = 0x9e3779b9u;
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return seed;
            };
            std::vector<uint32_t> expected(static_cast<size_t>(kW) * kH);
            for (int y = 0; y < kH; ++y) {
                auto* s = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(from->pixels) +
                                                      static_cast<ptrdiff_t>(y) * from->pitch);
                auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(into->pixels) +
                                                      static_cast<ptrdiff_t>(y) * into->pitch);
                for (int x = 0; x < kW; ++x) {
                    // The column number is the alpha, which is why the surface has to be exactly
                    // 256 wide.
                    s[x] = (next() & 0x00ffffffu) | static_cast<uint32_t>(x) << 24;
                    d[x] = next();
                }
            }
            const PixelTarget mine{expected.data(), kW, kH, kW, {0, 0, kW, kH}, dstFormat};
            // The expected image has to start from the target's pixels before SDL blits over them;
            // after the blit they would already be blended. SDL's pitches are divided by 4 to turn
            // bytes into pixels.
            Copy(static_cast<const uint32_t*>(into->pixels), into->pitch / 4, kW, kH, 0, 0, mine);
            Blend(static_cast<const uint32_t*>(from->pixels), from->pitch / 4, kW, kH, 0, 0, mine);
            same = SDL_BlitSurface(from, nullptr, into, nullptr) == 0;
            same = same && Shows(into, expected, kW, kH);
        }
        // Reached on failure too, when either surface may be null.
        if (from) SDL_FreeSurface(from);
        if (into) SDL_FreeSurface(into);
        return same;
    });
}

// --- textured triangles, as SDL's software renderer rasterises them --------------------------

namespace {

// SDL's fixed point for a triangle's corners: pixels times two, so that a pixel's centre is
// whole.
struct Point {
    int x, y;
};

// Positive or negative according to the side of the line from a to b on which (cx, cy) lies, and 0
// on it. With the third corner as the point it is twice the triangle's area. The products outgrow
// 32 bits for large coordinates, hence the casts.
int64_t Cross(Point a, Point b, int cx, int cy) {
    return static_cast<int64_t>(b.x - a.x) * (cy - a.y) -
           static_cast<int64_t>(b.y - a.y) * (cx - a.x);
}

// Decides who owns a pixel whose centre lies exactly on an edge. The diagonal shared by a quad's
// two triangles runs in opposite directions in them, so just one of them claims it and the pixel
// is not blended twice. With y growing downwards, a clockwise left edge goes up and a top edge
// goes right.
bool TopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t FloorDiv(int64_t n, int64_t d) {
    // Division in C++ rounds towards zero, so a negative remainder means one too many: -7 / 2
    // gives -3 with remainder -1, and the floor is -4. The divisor must be positive.
    const int64_t q = n / d;
    return q - ((n % d) < 0 ? 1 : 0);
}

// N / area of a value interpolated over the triangle, stepped along a row: where N >= 0
// (everywhere inside the triangle) the floor kept here is SDL's truncated quotient.
struct Quotient {
    // Holds n = q * area + r with 0 <= r < area, which spares a 64-bit division per pixel. For
    // area 10, n = 23 and a step of -4, it starts at q 2, r 3 with dq -1, dr 6; the steps give 1 r
    // 9 (19) and then 1 r 5 (15).
    int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
    void Start(int64_t n, int64_t dn, int64_t a) {
        area = a;
        q = FloorDiv(n, a), r = n - q * a;
        dq = FloorDiv(dn, a), dr = dn - dq * a;
    }
    void Step() {
        q += dq, r += dr;
        // Both r and dr are below area, so their sum is below twice area and one subtraction is
        // enough.
        if (r >= area) r -= area, ++q;
    }
};

// Where a 32-bit format keeps its 8-bit channels: shifts, and whether it has alpha.
struct Channels {
    int r = 0, g = 0, b = 0, a = 0;
    bool alpha = false;
};

bool ChannelsOf(uint32_t format, Channels& out) {
    int bpp = 0;
    Uint32 r, g, b, a;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) || bpp != 32) return false;
    // A mask shifted down to its lowest set bit must be exactly 0xff: 0x00ff0000 passes with shift
    // 16, while a ten-bit channel leaves 0x3ff and is refused. Zero is tested first because its
    // shift would be 32, which is undefined.
    for (Uint32 m : {r, g, b})
        if (m == 0 || (m >> std::countr_zero(m)) != 0xffu) return false;
    if (a != 0 && (a >> std::countr_zero(a)) != 0xffu) return false;
    out = {std::countr_zero(r), std::countr_zero(g), std::countr_zero(b),
           a ? std::countr_zero(a) : 0, a != 0};
    return true;
}

// `dst` is in doubled pixels, but `src` is in whole texels and not doubled.
struct Corner {
    Point dst, src;
    Color32 color;
};

// A triangle's texel coordinates reach their largest values included: SDL takes one off those.
// False when a texel then lies outside the image.
bool Reduce(Corner& a, Corner& b, Corner& c, int w, int h) {
    Corner* k[3] = {&a, &b, &c};
    // The extremes are taken before the loop because it changes the corners they come from. For an
    // image 37 wide, corners at 0 and 37 become 0 and 36. A triangle whose coordinates are all
    // equal is not lowered, so one lying at 37 is refused.
    const int maxX = std::max({a.src.x, b.src.x, c.src.x}),
              minX = std::min({a.src.x, b.src.x, c.src.x});
    const int maxY = std::max({a.src.y, b.src.y, c.src.y}),
              minY = std::min({a.src.y, b.src.y, c.src.y});
    for (Corner* p : k) {
        if (maxX > minX && p->src.x == maxX) --p->src.x;
        if (maxY > minY && p->src.y == maxY) --p->src.y;
        if (p->src.x < 0 || p->src.y < 0 || p->src.x >= w || p->src.y >= h) return false;
    }
    return true;
}

// SDL's generic blend (its slow blit's, its triangles' and its modulating blits'): the texel
// modulated by (r, g, b) and a where asked, premultiplied, then over `d`.
inline void SlowBlend(Color32 texel, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                      bool modulateColour, bool modulateAlpha, const Channels& ch, uint32_t& d) {
    // Divides by 255 where Blend shifts by 8, so the two are not interchangeable: alpha 128 over
    // an opaque target leaves 128 + 127 = 255 here, but 253 there.
    uint32_t sR = texel.r, sG = texel.g, sB = texel.b, sA = texel.a;
    // A factor of 255 changes nothing, since c * 255 / 255 is c; the flags only save the work.
    if (modulateColour) sR = sR * r / 255, sG = sG * g / 255, sB = sB * b / 255;
    if (modulateAlpha) sA = sA * a / 255;
    if (sA == 0) return;  // blends to the colours already there
    if (sA < 255) sR = sR * sA / 255, sG = sG * sA / 255, sB = sB * sA / 255;
    const uint32_t dR = (d >> ch.r) & 255, dG = (d >> ch.g) & 255, dB = (d >> ch.b) & 255;
    const uint32_t keep = 255 - sA;
    // A premultiplied colour is at most sA and the kept part at most 255 - sA, so a sum cannot
    // pass 255 and carry into the next channel.
    uint32_t pixel = (sR + keep * dR / 255) << ch.r | (sG + keep * dG / 255) << ch.g |
                     (sB + keep * dB / 255) << ch.b;
    // Without an alpha channel the spare byte ends up 0, because the pixel is rebuilt from its
    // channels alone.
    if (ch.alpha) pixel |= (sA + keep * ((d >> ch.a) & 255) / 255) << ch.a;
    d = pixel;
}

// One triangle, as SDL_SW_BlitTriangle draws textured geometry of more than one colour.
void BlendTriangle(const Bitmap& image, Corner c0, Corner c1, Corner c2, const PixelTarget& t,
                   const Channels& ch) {
    const Point d0 = c0.dst, d1 = c1.dst, d2 = c2.dst;
    // The sign tells the winding; zero means the corners lie on one line.
    int64_t area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    // The bounding rectangle in pixels, clipped to the target's clip.
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    const int rx = minX >> 1, ry = minY >> 1, rw = (maxX - minX) >> 1, rh = (maxY - minY) >> 1;
    if (rw <= 0 || rh <= 0) return;  // SDL's clip of an empty rectangle draws nothing
    // Only the clip is applied here, not the target's size, so the caller must already have cut
    // the clip to the target.
    const int left = std::max(rx, t.clip.x), top = std::max(ry, t.clip.y);
    const int right = std::min(rx + rw, t.clip.x + t.clip.w);
    const int bottom = std::min(ry + rh, t.clip.y + t.clip.h);
    if (right <= left || bottom <= top) return;
    const Point s[3] = {c0.src, c1.src, c2.src};
    const bool clockwise = area > 0;
    area = std::abs(area);
    // Turns the weights positive inside the triangle for either winding, so a mirrored quad needs
    // no separate path.
    const int sign = clockwise ? 1 : -1;
    // A move of one pixel is 2 in doubled coordinates, hence the factor in these changes per
    // column and, below, per row.
    const int64_t step0 = sign * 2 * (d1.y - d2.y), step1 = sign * 2 * (d2.y - d0.y),
                  step2 = sign * 2 * (d0.y - d1.y);
    const int64_t down0 = sign * 2 * (d2.x - d1.x), down1 = sign * 2 * (d0.x - d2.x),
                  down2 = sign * 2 * (d1.x - d0.x);
    // The centre of pixel 5 is 11 in doubled coordinates. The corners are even numbers, so centres
    // and corners never coincide.
    const int px = left * 2 + 1, py = top * 2 + 1;
    // A weight belongs to the corner opposite its edge, and the three add up to `area` at any
    // point.
    int64_t row0 = sign * Cross(d1, d2, px, py), row1 = sign * Cross(d2, d0, px, py),
            row2 = sign * Cross(d0, d1, px, py);
    // A bias of -1 turns the test for >= 0 into one for > 0, which drops centres lying on an edge
    // this triangle does not own.
    const int64_t bias0 = TopLeft(d1, d2, clockwise) ? 0 : -1;
    const int64_t bias1 = TopLeft(d2, d0, clockwise) ? 0 : -1;
    const int64_t bias2 = TopLeft(d0, d1, clockwise) ? 0 : -1;
    // Since w2 = area - w0 - w1, a texel coordinate is (w0 * (s0 - s2) + w1 * (s1 - s2) + s2 *
    // area) / area, and the third weight is not needed.
    const int64_t sx0 = s[0].x - s[2].x, sx1 = s[1].x - s[2].x, sxa = s[2].x * area;
    const int64_t sy0 = s[0].y - s[2].y, sy1 = s[1].y - s[2].y, sya = s[2].y * area;
    const Color32 k0 = c0.color, k1 = c1.color, k2 = c2.color;
    const bool modulateColour =
        !(k0.r == 255 && k1.r == 255 && k2.r == 255 && k0.g == 255 && k1.g == 255 && k2.g == 255 &&
          k0.b == 255 && k1.b == 255 && k2.b == 255);
    const bool modulateAlpha = !(k0.a == 255 && k1.a == 255 && k2.a == 255);
    auto start = [&](Quotient& q, int64_t w0, int64_t w1, int64_t w2, int64_t a, int64_t b,
                     int64_t c, int64_t k) {
        // Takes the weights without their bias, which serves only to decide coverage.
        q.Start(w0 * a + w1 * b + w2 * c + k, step0 * a + step1 * b + step2 * c, area);
    };
    // The pixels of a row inside the triangle, from its weights at the row's first pixel: each
    // weight w + i * step (plus its edge's bias) must stay >= 0.
    auto span = [&](int64_t w, int64_t step, int64_t bias, int64_t& lo, int64_t& hi) {
        const int64_t n = w + bias;
        if (step == 0) {
            if (n < 0) hi = -1;
        } else if (step > 0) {
            // Rounds up to the first column that passes: n = -7 with step 3 gives 3, as -7 + 9 = 2
            // while column 2 still has -1.
            if (n < 0) lo = std::max(lo, (-n + step - 1) / step);
        } else {
            // Rounds down to the last column that passes: n = 7 with step -3 gives 2. Since lo
            // never drops below 0, a hi of -1 empties the row.
            hi = n < 0 ? -1 : std::min(hi, n / -step);
        }
    };
    for (int y = top; y < bottom; ++y, row0 += down0, row1 += down1, row2 += down2) {
        int64_t lo = 0, hi = right - left - 1;
        span(row0, step0, bias0, lo, hi);
        span(row1, step1, bias1, lo, hi);
        span(row2, step2, bias2, lo, hi);
        // The loop header still moves the row weights on when a row is skipped.
        if (lo > hi) continue;
        // Starts at the first covered column instead of walking up to it.
        int64_t w0 = row0 + lo * step0, w1 = row1 + lo * step1, w2 = row2 + lo * step2;
        Quotient u, v, r, g, b, a;
        start(u, w0, w1, 0, sx0, sx1, 0, sxa);
        start(v, w0, w1, 0, sy0, sy1, 0, sya);
        start(r, w0, w1, w2, k0.r, k1.r, k2.r, 0);
        start(g, w0, w1, w2, k0.g, k1.g, k2.g, 0);
        start(b, w0, w1, w2, k0.b, k1.b, k2.b, 0);
        start(a, w0, w1, w2, k0.a, k1.a, k2.a, 0);
        uint32_t* out = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
        // `at` checks no bounds. Within the span no weight is negative, so the texel stays between
        // the corners that Reduce has checked.
        for (int x = left + static_cast<int>(lo); x <= left + hi; ++x) {
            SlowBlend(image.at(static_cast<int>(u.q), static_cast<int>(v.q)),
                      static_cast<uint32_t>(r.q), static_cast<uint32_t>(g.q),
                      static_cast<uint32_t>(b.q), static_cast<uint32_t>(a.q), modulateColour,
                      modulateAlpha, ch, out[x]);
            u.Step(), v.Step(), r.Step(), g.Step(), b.Step(), a.Step();
        }
    }
}

}  // namespace

// Corners 0, 1, 2 and 0, 2, 3 make the two triangles. Positions are relative to the clip's origin,
// which acts as the viewport. False means nothing was drawn.
bool BlendQuadTriangles(const Bitmap& image, const DrawVertex* q, const PixelTarget& dst) {
    Channels ch;
    if (!image.complete() || !dst.pixels || !ChannelsOf(dst.format, ch)) return false;
    // As SDL queues geometry: pixels truncated, then doubled, the viewport added; texels from
    // coordinates clamped to the image (as the run batcher hands them), truncated.
    Corner c[4];
    for (int k = 0; k < 4; ++k) {
        const float u = std::clamp(q[k].uv.x, 0.0f, 1.0f), v = std::clamp(q[k].uv.y, 0.0f, 1.0f);
        const float x = q[k].position.x, y = q[k].position.y;
        // Written as a negation so that NaN is refused too; the limit keeps the conversion and the
        // doubling within int.
        if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return false;
        // Truncation goes towards zero: with a viewport at 5, x = 12.3 becomes (12 + 5) * 2 = 34,
        // and -6.5 becomes (-6 + 5) * 2 = -2.
        c[k] = {{(static_cast<int>(x) + dst.clip.x) * 2, (static_cast<int>(y) + dst.clip.y) * 2},
                {static_cast<int>(u * static_cast<float>(image.width)),
                 static_cast<int>(v * static_cast<float>(image.height))},
                q[k].color};
    }
    // Every texel a triangle reaches lies between its corners' (SDL checks none).
    Corner first[3] = {c[0], c[1], c[2]}, second[3] = {c[0], c[2], c[3]};
    // The largest coordinate is taken per triangle, so the shared corners are reduced in separate
    // copies. Both triangles are checked before the first is drawn; otherwise a refusal could
    // leave half a quad behind.
    if (!Reduce(first[0], first[1], first[2], image.width, image.height) ||
        !Reduce(second[0], second[1], second[2], image.width, image.height))
        return false;
    // Cut only now, because the corners above needed the clip's original origin. A clip from -4
    // with width 80 becomes one from 0 with width at most 76. A size that turns out negative makes
    // BlendTriangle return early.
    PixelTarget t = dst;
    t.clip.x = std::max(t.clip.x, 0), t.clip.y = std::max(t.clip.y, 0);
    t.clip.w = std::min(dst.clip.x + dst.clip.w, dst.width) - t.clip.x;
    t.clip.h = std::min(dst.clip.y + dst.clip.h, dst.height) - t.clip.y;
    BlendTriangle(image, first[0], first[1], first[2], t, ch);
    BlendTriangle(image, second[0], second[1], second[2], t, ch);
    return true;
}

// Here x and y are target coordinates, and the region is drawn one texel to a pixel. True means
// the request was valid, even if clipping left nothing to draw.
bool BlendTinted(const Bitmap& image, int sx, int sy, int w, int h, int x, int y, Color32 tint,
                 const PixelTarget& dst) {
    Channels ch;
    if (!image.complete() || !dst.pixels || !ChannelsOf(dst.format, ch) || sx < 0 || sy < 0 ||
        w < 0 || h < 0 || sx + w > image.width || sy + h > image.height)
        return false;
    const int left = std::max({x, dst.clip.x, 0}), top = std::max({y, dst.clip.y, 0});
    const int right = std::min({x + w, dst.clip.x + dst.clip.w, dst.width});
    const int bottom = std::min({y + h, dst.clip.y + dst.clip.h, dst.height});
    const bool modulateColour = tint.r != 255 || tint.g != 255 || tint.b != 255;
    const bool modulateAlpha = tint.a != 255;
    for (int row = top; row < bottom; ++row) {
        // The source column follows the clipping: with sx = 10 and x = -5 the first visible column
        // is 0, and it reads texel 15.
        const Color32* from = &image.at(sx + left - x, sy + row - y);
        uint32_t* out = dst.pixels + static_cast<ptrdiff_t>(row) * dst.pitch;
        for (int col = left; col < right; ++col)
            SlowBlend(from[col - left], tint.r, tint.g, tint.b, tint.a, modulateColour,
                      modulateAlpha, ch, out[col]);
    }
    return true;
}

bool BlendTintedQuad(const Bitmap& image, const DrawVertex* q, const PixelTarget& dst) {
    // Only the first corner's colour is read, so the four must share it. Untinted and mirrored
    // quads are refused, and the negated comparisons refuse NaN as well.
    const Color32 tint = q[0].color;
    if (tint == Color32{255, 255, 255, 255} || !(q[0].uv.x < q[1].uv.x) || !(q[0].uv.y < q[3].uv.y))
        return false;
    // The size comes from the positions alone and is used for the image region too, so a scaled
    // quad must not be passed in. Corner 1 gives the width and corner 3 the height; corner 2 is
    // not read.
    return BlendTinted(image, static_cast<int>(q[0].uv.x * static_cast<float>(image.width)),
                       static_cast<int>(q[0].uv.y * static_cast<float>(image.height)),
                       static_cast<int>(q[1].position.x - q[0].position.x),
                       static_cast<int>(q[3].position.y - q[0].position.y),
                       static_cast<int>(q[0].position.x) + dst.clip.x,
                       static_cast<int>(q[0].position.y) + dst.clip.y, tint, dst);
}

namespace {

// A quad of a probe: its place and size in the viewport, its part of the image, its corners'
// colours.
struct ProbeQuad {
    float x, y, w, h, u0, v0, u1, v1;
    Color32 c[4];
};

// Whether `mine` draws `quads` of a probe image as SDL_RenderGeometryRaw does, into a target in
// `dstFormat` with its viewport inside it, from a texture in `textureFormat`.
template <class Mine>
bool DrawsAsSdl(uint32_t textureFormat, uint32_t dstFormat, const ProbeQuad* quads, size_t n,
                Mine mine) {
    constexpr int kW = 96, kH = 72, kIw = 37, kIh = 29;
    // The viewport is smaller than the target, and the comparison covers the whole target, so a
    // pixel drawn outside the viewport also fails the probe.
    const SDL_Rect view{5, 4, 80, 60};
    uint32_t seed = 0x2545f491u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped; 24
        // bits remain.
        return seed >> 8;
    };
    Bitmap image(kIw, kIh);
    // About one texel in three is made opaque, so that the opaque and the translucent cases both
    // occur often.
    for (Color32& c : image.pixels)
        c = {uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next() % 3 ? next() : 255)};
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, dstFormat);
    SDL_Renderer* r = into ? SDL_CreateSoftwareRenderer(into) : nullptr;
    SDL_Texture* texture =
        r ? SDL_CreateTexture(r, textureFormat, SDL_TEXTUREACCESS_STATIC, kIw, kIh) : nullptr;
    std::vector<uint32_t> texels(static_cast<size_t>(kIw) * kIh);
    // SDL_ConvertPixels reads the image as bytes in the order r, g, b, a and puts it into the
    // texture's format. The first step that fails stops the chain.
    bool same = texture && !SDL_MUSTLOCK(into) &&
                SDL_ConvertPixels(kIw, kIh, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), kIw * 4,
                                  textureFormat, texels.data(), kIw * 4) == 0 &&
                SDL_UpdateTexture(texture, nullptr, texels.data(), kIw * 4) == 0 &&
                SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND) == 0;
    if (same) {
        std::vector<uint32_t> drawn(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(into->pixels) +
                                                    static_cast<ptrdiff_t>(y) * into->pitch);
            // Both targets must begin with the same pixels. The assignment stores one value in
            // both, and the shifted part fills the top byte that a 24-bit number leaves empty.
            for (int x = 0; x < kW; ++x)
                drawn[static_cast<size_t>(y) * kW + x] = row[x] = next() | next() << 24;
        }
        SDL_RenderSetViewport(r, &view);
        const PixelTarget target{drawn.data(), kW, kH, kW, {view.x, view.y, view.w, view.h},
                                 dstFormat};
        for (size_t i = 0; i < n; ++i) {
            const ProbeQuad& q = quads[i];
            const DrawVertex v[4] = {{{q.x, q.y}, q.c[0], {q.u0, q.v0}},
                                     {{q.x + q.w, q.y}, q.c[1], {q.u1, q.v0}},
                                     {{q.x + q.w, q.y + q.h}, q.c[2], {q.u1, q.v1}},
                                     {{q.x, q.y + q.h}, q.c[3], {q.u0, q.v1}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            const int stride = sizeof(DrawVertex);
            // A quad that `mine` refuses counts as a mismatch, so the probe's quads must be ones
            // it accepts. After a failure the rest are skipped.
            same = same && mine(image, v, target) &&
                   SDL_RenderGeometryRaw(r, texture, &v->position.x, stride,
                                         reinterpret_cast<const SDL_Color*>(&v->color), stride,
                                         &v->uv.x, stride, 4, indices, 6, sizeof(int)) == 0;
        }
        // SDL queues its geometry; without the flush the surface could be compared before it had
        // been drawn to.
        SDL_RenderFlush(r);
        same = same && Shows(into, drawn, kW, kH);
    }
    // The texture belongs to the renderer and the renderer draws into the surface, so they are
    // released in that order.
    if (texture) SDL_DestroyTexture(texture);
    if (r) SDL_DestroyRenderer(r);
    if (into) SDL_FreeSurface(into);
    return same;
}

}  // namespace

bool TrianglesAsSdl(uint32_t textureFormat, uint32_t dstFormat) {
    return Probed(textureFormat, dstFormat, [&] {
        // Gradients down, across and at every corner, at fractional places, mirrored, over the
        // viewport's edges, from parts of the image and the whole of it.
        const Color32 top{249, 253, 255, 255}, bottom{90, 220, 255, 255};
        const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 90};
        // The fourth quad has a negative width and runs from x = 40 back to 22, which reverses the
        // winding. None has a single colour at all corners, since that is the case BlendTriangle
        // follows.
        const ProbeQuad quads[] = {
            {12.3f, 7.6f, 20, 28, 0.1f, 0.05f, 0.6f, 0.95f, {top, top, bottom, bottom}},
            {-6.5f, 30.2f, 17.5f, 22, 0, 0, 1, 1, {top, top, bottom, bottom}},
            {60.7f, 41.1f, 30, 25, 0.3f, 0.2f, 1, 1, {red, blue, blue, red}},
            {40, 10, -18, 21, 0.02f, 0.1f, 0.5f, 0.7f, {{10, 200, 30, 200}, top, blue, red}},
            {30.5f, -3.4f, 24, 14.2f, 0, 0.5f, 0.7f, 1, {bottom, bottom, top, top}},
        };
        return DrawsAsSdl(textureFormat, dstFormat, quads, std::size(quads), BlendQuadTriangles);
    });
}

bool TintedAsSdl(uint32_t textureFormat, uint32_t dstFormat) {
    return Probed(textureFormat, dstFormat, [&] {
        // Upright at whole pixels and one to one, their texture coordinates a quarter texel
        // into their texels (as the software path hands them); over the viewport's edges.
        auto at = [](int texel, int size) { return (static_cast<float>(texel) + 0.25f) / size; };
        // The quarter keeps truncation away from a boundary: 3.25 / 37 * 37 comes back as 3, where
        // an exact 3 could round to just below it. The sizes match the texel spans, as 21 columns
        // from 16 end at 37, the image's width.
        const ProbeQuad quads[] = {
            {10, 6, 14, 11, at(3, 37), at(2, 29), at(17, 37), at(13, 29), {}},
            {-5, 30, 20, 13, at(10, 37), at(15, 29), at(30, 37), at(28, 29), {}},
            {70, 50, 16, 20, at(0, 37), at(9, 29), at(16, 37), 1, {}},
            {33, -4, 21, 10, at(16, 37), at(0, 29), 1, at(10, 29), {}},
        };
        // Two tints change only colour, one only alpha and one both, so the modulation flags are
        // tried alone and together. White must not be added, as BlendTintedQuad refuses it, and
        // there must be a tint for each quad.
        const Color32 tints[] = {
            {234, 247, 255, 255}, {255, 214, 89, 255}, {255, 255, 255, 140}, {40, 90, 200, 77}};
        ProbeQuad tinted[std::size(quads)];
        for (size_t i = 0; i < std::size(quads); ++i) {
            tinted[i] = quads[i];
            std::fill(std::begin(tinted[i].c), std::end(tinted[i].c), tints[i]);
        }
        return DrawsAsSdl(textureFormat, dstFormat, tinted, std::size(tinted), BlendTintedQuad);
    });
}

}  // namespace sv::surface_blit
