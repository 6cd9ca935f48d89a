#include "platform/render/surface_blit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sv::surface_blit {
namespace {

// The part of a w x h copy at (x, y) that falls inside the target's clip: false when none.
struct Clipped {
    const uint32_t* src;
    uint32_t* dst;
    int w, h;
};

bool Clip(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& t,
          Clipped& out) {
    const int left = std::max({x, t.clip.x, 0}), top = std::max({y, t.clip.y, 0});
    const int right = std::min({x + w, t.clip.x + t.clip.w, t.width});
    const int bottom = std::min({y + h, t.clip.y + t.clip.h, t.height});
    if (!src || !t.pixels || right <= left || bottom <= top) return false;
    out = {src + static_cast<ptrdiff_t>(top - y) * srcPitch + (left - x),
           t.pixels + static_cast<ptrdiff_t>(top) * t.pitch + left, right - left, bottom - top};
    return true;
}

#if !defined(__SSE2__)
uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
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
    const __m128i ff = _mm_set1_epi16(0xFF);
    auto half = [&](__m128i s16, __m128i d16, __m128i a16) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(a16, alphaLane)), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_xor_si128(a16, ff)), 8));
    };
    const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // a in both halves
    const __m128i mixed = _mm_packus_epi16(
        half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), _mm_unpacklo_epi32(a2, a2)),
        half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), _mm_unpackhi_epi32(a2, a2)));
    const __m128i kept = _mm_or_si128(_mm_and_si128(clear, dp), _mm_and_si128(opaque, sp));
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, opaque), mixed), kept));
}
#endif

void BlendRow(const uint32_t* s, uint32_t* d, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
        Blend4(s + i, d + i);
    if (i < n) {
        // The last one to three pixels, padded with clear ones.
        uint32_t from[4] = {}, into[4] = {};
        std::memcpy(from, s + i, static_cast<size_t>(n - i) * 4);
        std::memcpy(into, d + i, static_cast<size_t>(n - i) * 4);
        Blend4(from, into);
        std::memcpy(d + i, into, static_cast<size_t>(n - i) * 4);
    }
#else
    for (; i < n; ++i)
        d[i] = BlendPixel(s[i], d[i]);
#endif
}

}  // namespace

void Blend(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst) {
    Clipped c;
    if (!Clip(src, srcPitch, w, h, x, y, dst, c)) return;
    for (int j = 0; j < c.h; ++j)
        BlendRow(c.src + static_cast<ptrdiff_t>(j) * srcPitch,
                 c.dst + static_cast<ptrdiff_t>(j) * dst.pitch, c.w);
}

void Copy(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst) {
    Clipped c;
    if (!Clip(src, srcPitch, w, h, x, y, dst, c)) return;
    for (int j = 0; j < c.h; ++j)
        std::memcpy(c.dst + static_cast<ptrdiff_t>(j) * dst.pitch,
                    c.src + static_cast<ptrdiff_t>(j) * srcPitch, static_cast<size_t>(c.w) * 4);
}

bool BlendsAsSdl(uint32_t srcFormat, uint32_t dstFormat) {
    struct Tried {
        uint32_t src, dst;
        bool same;
    };
    static std::vector<Tried> tried;
    for (const Tried& t : tried)
        if (t.src == srcFormat && t.dst == dstFormat) return t.same;

    int bpp = 0, dstBpp = 0;
    Uint32 r, g, b, a, dr, dg, db, da;
    bool same = SDL_PixelFormatEnumToMasks(srcFormat, &bpp, &r, &g, &b, &a) &&
                SDL_PixelFormatEnumToMasks(dstFormat, &dstBpp, &dr, &dg, &db, &da) && bpp == 32 &&
                dstBpp == 32 && a == 0xff000000u && r == dr && g == dg && b == db;
    // Every alpha, in its column, over rows of colours spread across both pixels' channels.
    constexpr int kW = 256, kH = 16;
    SDL_Surface* from = same ? SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, srcFormat) : nullptr;
    SDL_Surface* into = same ? SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, dstFormat) : nullptr;
    same = from && into && !SDL_MUSTLOCK(from) && !SDL_MUSTLOCK(into) &&
           SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND) == 0;
    if (same) {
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
                s[x] = (next() & 0x00ffffffu) | static_cast<uint32_t>(x) << 24;
                d[x] = next();
            }
        }
        const PixelTarget mine{expected.data(), kW, kH, kW, {0, 0, kW, kH}, dstFormat};
        Copy(static_cast<const uint32_t*>(into->pixels), into->pitch / 4, kW, kH, 0, 0, mine);
        Blend(static_cast<const uint32_t*>(from->pixels), from->pitch / 4, kW, kH, 0, 0, mine);
        same = SDL_BlitSurface(from, nullptr, into, nullptr) == 0;
        // A target without alpha shows only its colours: its spare byte is not compared.
        const uint32_t shown = dr | dg | db | da;
        for (int y = 0; same && y < kH; ++y) {
            const auto* d =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(into->pixels) +
                                                  static_cast<ptrdiff_t>(y) * into->pitch);
            for (int x = 0; same && x < kW; ++x)
                same = ((d[x] ^ expected[static_cast<size_t>(y) * kW + x]) & shown) == 0;
        }
    }
    if (from) SDL_FreeSurface(from);
    if (into) SDL_FreeSurface(into);
    tried.push_back({srcFormat, dstFormat, same});
    return same;
}

}  // namespace sv::surface_blit
