#include "platform/render/surface_blit.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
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

// The last one to three pixels of a row, padded with clear ones.
template <class Four>
inline void BlendTail(const uint32_t* s, uint32_t* d, int n, Four four) {
    uint32_t from[4] = {}, into[4] = {};
    for (int k = 0; k < n; ++k)
        from[k] = s[k], into[k] = d[k];
    four(from, into);
    for (int k = 0; k < n; ++k)
        d[k] = into[k];
}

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
    const __m256i alphaLane =
        _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    return _mm256_add_epi16(
        _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(a16, alphaLane)), 8),
        _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_xor_si256(a16, _mm256_set1_epi16(0xFF))),
                          8));
}

__attribute__((target("avx2"))) void BlendRectAvx2(const uint32_t* s, int sPitch, uint32_t* d,
                                                   int dPitch, int w, int h) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    for (int j = 0; j < h; ++j, s += sPitch, d += dPitch) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i a = _mm256_srli_epi32(sp, 24);
            const __m256i clear = _mm256_cmpeq_epi32(a, zero);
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

void Blend(const uint32_t* src, int srcPitch, int w, int h, int x, int y, const PixelTarget& dst) {
    static const BlendRectFn blend = ChooseBlend();
    Clipped c;
    if (Clip(src, srcPitch, w, h, x, y, dst, c)) blend(c.src, srcPitch, c.dst, dst.pitch, c.w, c.h);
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
