#include "platform/render/posed_cache.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if SV_THREADS
#include <system_error>
#include <thread>
#endif

#include "platform/compat/bit.h"

namespace sv {
namespace {

constexpr float kSubPixel = 16;  // edge lengths are kept in 1/16 pixel
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kTurn = static_cast<int32_t>(360 / PosedImageCache::kAngleStep);

size_t Mix(size_t h, uint32_t v) {
    return (h ^ v) * 0x100000001b3ull;
}

// Where a pixel centre falls in the image along one axis: the two texels to blend, how far
// between them, and whether the centre lies on the quad at all.
struct Tap {
    int lo, hi;
    float f, g;  // g = 1 - f
    bool inside;
};

}  // namespace

size_t PosedImageCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.image);
    for (float f : {k.u0, k.v0, k.u1, k.v1, k.u3, k.v3})
        h = Mix(h, BitCast<uint32_t>(f));
    for (int32_t i : {k.angle, k.length, k.along, k.across})
        h = Mix(h, static_cast<uint32_t>(i));
    return h;
}

const uint32_t PosedImageCache::kRgba32 = SDL_PIXELFORMAT_RGBA32;

PosedImageCache::PosedImageCache(SDL_Renderer* renderer, size_t budget, uint32_t format,
                                 uint32_t plainFormat)
    : renderer_(renderer), budget_(budget), layout_(LayoutOf(format)) {
    int bpp = 0, plainBpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0, pr = 0, pg = 0, pb = 0, pa = 0;
    if (plainFormat != 0 && SDL_PixelFormatEnumToMasks(layout_.format, &bpp, &r, &g, &b, &a) &&
        SDL_PixelFormatEnumToMasks(plainFormat, &plainBpp, &pr, &pg, &pb, &pa) && plainBpp == 32 &&
        pr == r && pg == g && pb == b && pa == 0)
        plainFormat_ = plainFormat;
}

PosedImageCache::~PosedImageCache() {
    Clear();
}

namespace {

// How a copy samples its image: the quad's texels, the region its samples keep inside (so a
// sheet's neighbouring cells never bleed in), and where each pixel centre falls. Render and
// RenderRows share it, so that a copy posed from the image whole and one posed from its rows
// come out the same.
struct Sampling {
    Vec2 t0, tu, tv;
    Vec2 ex, ey;
    float ox, oy, det;
    int rx0, rx1, ry0, ry1;
    // Upright and unsheared (a sprite scaled to the window): a column's texels and blend
    // depend on its x alone and a row's on its y, so they are found once per column and row,
    // by the same arithmetic as the general case, which gives the same pixels.
    bool upright;

    Sampling(int width, int height, const DrawVertex (&q)[4], Vec2 ex_, Vec2 ey_, float ox_,
             float oy_)
        : ex(ex_), ey(ey_), ox(ox_), oy(oy_) {
        const float iw = static_cast<float>(width), ih = static_cast<float>(height);
        auto texel = [&](Vec2 uv) { return Vec2{uv.x * iw, uv.y * ih}; };
        t0 = texel(q[0].uv), tu = texel(q[1].uv) - t0, tv = texel(q[3].uv) - t0;
        const Vec2 t2 = t0 + tu + tv;
        auto first = [](float lo, int n) {
            return std::clamp(int(std::floor(lo + 1e-3f)), 0, n - 1);
        };
        auto last = [](float hi, int n) {
            return std::clamp(int(std::ceil(hi - 1e-3f)) - 1, 0, n - 1);
        };
        const float minTx = std::min({t0.x, t0.x + tu.x, t0.x + tv.x, t2.x});
        const float maxTx = std::max({t0.x, t0.x + tu.x, t0.x + tv.x, t2.x});
        const float minTy = std::min({t0.y, t0.y + tu.y, t0.y + tv.y, t2.y});
        const float maxTy = std::max({t0.y, t0.y + tu.y, t0.y + tv.y, t2.y});
        rx0 = first(minTx, width), rx1 = std::max(rx0, last(maxTx, width));
        ry0 = first(minTy, height), ry1 = std::max(ry0, last(maxTy, height));
        det = ex.x * ey.y - ex.y * ey.x;
        upright = ex.y == 0 && ey.x == 0 && tu.y == 0 && tv.x == 0;
    }

    // (a, b) in [0, 1): a pixel centre as a point of the quad along its two edges.
    static Tap At(float s, int first, int last) {
        const float s0 = std::floor(s);
        const float f = s - s0;
        return Tap{std::clamp(int(s0), first, last), std::clamp(int(s0) + 1, first, last), f, 1 - f,
                   true};
    }
    // Upright only.
    Tap Column(int i) const {
        const float px = i + 0.5f - ox;
        const float a = (px * ey.y - 0.0f) / det;
        return a < 0 || a >= 1 ? Tap{0, 0, 0, 1, false}
                               : At(t0.x + a * tu.x + 0.0f - 0.5f, rx0, rx1);
    }
    Tap Row(int j) const {
        const float py = j + 0.5f - oy;
        const float b = (ex.x * py - 0.0f) / det;
        return b < 0 || b >= 1 ? Tap{0, 0, 0, 1, false}
                               : At(t0.y + 0.0f + b * tv.y - 0.5f, ry0, ry1);
    }

    // Filtered with premultiplied alpha, so transparent texels lend no colour: each texel adds
    // w·a·(r, g, b, 1), and the colour is the sum over its alpha.
    static inline __attribute__((always_inline)) void Blend(const Tap& x, const Tap& y,
                                                            const Color32* top,
                                                            const Color32* bottom, Color32& to) {
        const Color32 &c00 = top[x.lo], &c10 = top[x.hi], &c01 = bottom[x.lo], &c11 = bottom[x.hi];
        if ((c00.a | c10.a | c01.a | c11.a) == 0) return;  // clear all round: nothing to add
#if defined(__SSE2__)
        // The four channels side by side, each lane through the same operations in the same
        // order as the channel alone below: the same pixels, at a quarter of the instructions.
        const __m128i zero = _mm_setzero_si128();
        const __m128 rgb = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        const __m128 one = _mm_set_ps(1, 0, 0, 0);
        __m128 sum = _mm_setzero_ps();
        auto add = [&](const Color32& c, float w) {
            int bits;
            std::memcpy(&bits, &c, sizeof bits);
            const __m128 v = _mm_cvtepi32_ps(
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero));
            const __m128 wa = _mm_mul_ps(_mm_set1_ps(w), _mm_shuffle_ps(v, v, 0xFF));
            sum = _mm_add_ps(sum, _mm_mul_ps(wa, _mm_or_ps(_mm_and_ps(v, rgb), one)));
        };
        add(c00, x.g * y.g);
        add(c10, x.f * y.g);
        add(c01, x.g * y.f);
        add(c11, x.f * y.f);
        const __m128 al = _mm_shuffle_ps(sum, sum, 0xFF);
        if (_mm_cvtss_f32(al) <= 0) return;
        __m128 v = _mm_or_ps(_mm_and_ps(_mm_div_ps(sum, al), rgb), _mm_andnot_ps(rgb, al));
        v = _mm_min_ps(_mm_max_ps(_mm_add_ps(v, _mm_set1_ps(0.5f)), _mm_setzero_ps()),
                       _mm_set1_ps(255));
        const __m128i i = _mm_cvttps_epi32(v);
        const uint32_t packed = static_cast<uint32_t>(
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i, zero), zero)));
        static_assert(sizeof(Color32) == sizeof packed);
        std::memcpy(static_cast<void*>(&to), &packed, sizeof packed);
#else
        float r = 0, g = 0, bl = 0, al = 0;
        auto add = [&](Color32 c, float w) {
            const float wa = w * c.a;
            r += wa * c.r, g += wa * c.g, bl += wa * c.b, al += wa;
        };
        add(c00, x.g * y.g);
        add(c10, x.f * y.g);
        add(c01, x.g * y.f);
        add(c11, x.f * y.f);
        if (al <= 0) return;
        auto channel = [](float v) {
            return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        };
        to = {channel(r / al), channel(g / al), channel(bl / al), channel(al)};
#endif
    }
};

// Reused: no allocation once grown.
std::vector<Tap>& ColumnTaps(const Sampling& s, int width) {
    thread_local std::vector<Tap> columns;
    columns.resize(width);
    for (int i = 0; i < width; ++i)
        columns[i] = s.Column(i);
    return columns;
}

void BlendRow(const std::vector<Tap>& columns, const Tap& row, const Color32* top,
              const Color32* bottom, Color32* line) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].inside) Sampling::Blend(columns[i], row, top, bottom, line[i]);
}

}  // namespace

void PosedImageCache::Render(const Bitmap& image, const DrawVertex (&q)[4], Vec2 ex, Vec2 ey,
                             float ox, float oy, const Target& out) {
    const Sampling s(image.width, image.height, q, ex, ey, ox, oy);
    auto rowOf = [&](int y) { return &image.pixels[static_cast<size_t>(y) * image.width]; };
    if (s.upright) {
        const std::vector<Tap>& columns = ColumnTaps(s, out.width);
        for (int j = 0; j < out.height; ++j)
            if (const Tap row = s.Row(j); row.inside)
                BlendRow(columns, row, rowOf(row.lo), rowOf(row.hi), out.row(j));
        return;
    }
    for (int j = 0; j < out.height; ++j) {
        for (int i = 0; i < out.width; ++i) {
            const float px = i + 0.5f - ox, py = j + 0.5f - oy;
            const float a = (px * ey.y - py * ey.x) / s.det;
            const float b = (ex.x * py - ex.y * px) / s.det;
            if (a < 0 || a >= 1 || b < 0 || b >= 1) continue;
            const Tap x = Sampling::At(s.t0.x + a * s.tu.x + b * s.tv.x - 0.5f, s.rx0, s.rx1);
            const Tap y = Sampling::At(s.t0.y + a * s.tu.y + b * s.tv.y - 0.5f, s.ry0, s.ry1);
            Sampling::Blend(x, y, rowOf(y.lo), rowOf(y.hi), out.row(j)[i]);
        }
    }
}

bool PosedImageCache::RenderRows(const Bitmap& image, const DrawVertex (&q)[4], Vec2 ex, Vec2 ey,
                                 float ox, float oy, const Target& out) {
    const Sampling s(image.width, image.height, q, ex, ey, ox, oy);
    if (!image.rows || !s.upright || !(s.tv.y > 0)) return false;
    const std::vector<Tap>& columns = ColumnTaps(s, out.width);
    // The copy's rows in order need image rows in order, each from two neighbours at most: the
    // last two rows handed over are all that is kept.
    thread_local std::vector<Color32> kept[2];
    for (auto& k : kept)
        k.resize(static_cast<size_t>(image.width));
    int next = 0;  // the copy's next row to render
    bool inOrder = true;
    const bool read = image.rows([&](int y, const Color32* pixels) {
        std::copy_n(pixels, image.width, kept[y & 1].data());
        for (; next < out.height; ++next) {
            const Tap row = s.Row(next);
            if (!row.inside) continue;
            if (row.hi > y) break;  // wants a row still to come
            if (row.lo < y - 1) inOrder = false;
            BlendRow(columns, row, kept[row.lo & 1].data(), kept[row.hi & 1].data(), out.row(next));
        }
    });
    return read && inOrder;
}

bool PosedImageCache::KeyFor(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                             DrawVertex (&q)[4], Key& key) {
    if (!image || image->width <= 0 || image->height <= 0 || !(image->complete() || image->source))
        return false;
    const Color32 color = quad[0].color;
    for (int k = 1; k < 4; ++k)
        if (!(quad[k].color == color)) return false;
    // SDL draws a coordinate outside the image as its edge (see the renderer's clamp).
    for (int k = 0; k < 4; ++k) {
        q[k] = quad[k];
        q[k].uv = {std::clamp(q[k].uv.x, 0.0f, 1.0f), std::clamp(q[k].uv.y, 0.0f, 1.0f)};
    }
    const Vec2 ex = q[1].position - q[0].position, ey = q[3].position - q[0].position;
    const Vec2 far = q[1].position + ey;
    if (std::fabs(far.x - q[2].position.x) > 0.05f || std::fabs(far.y - q[2].position.y) > 0.05f)
        return false;
    const float length = std::hypot(ex.x, ex.y);
    if (!(length >= 0.5f)) return false;
    const float theta = std::atan2(ex.y, ex.x);
    const float along = ey.x * std::cos(theta) + ey.y * std::sin(theta);
    const float across = -ey.x * std::sin(theta) + ey.y * std::cos(theta);
    if (!(std::fabs(across) >= 0.5f)) return false;

    int32_t angle = static_cast<int32_t>(std::lround(theta * 180 / kPi / kAngleStep)) % kTurn;
    if (angle < 0) angle += kTurn;
    key = Key{image.get(),
              q[0].uv.x,
              q[0].uv.y,
              q[1].uv.x,
              q[1].uv.y,
              q[3].uv.x,
              q[3].uv.y,
              angle,
              static_cast<int32_t>(std::lround(length * kSubPixel)),
              static_cast<int32_t>(std::lround(along * kSubPixel)),
              static_cast<int32_t>(std::lround(across * kSubPixel))};
    return true;
}

PosedImageCache::Shape PosedImageCache::ShapeOf(const Key& key) {
    const float turn = key.angle * kAngleStep * kPi / 180;
    const float c = std::cos(turn), s = std::sin(turn);
    const float l = key.length / kSubPixel, p = key.along / kSubPixel, n = key.across / kSubPixel;
    Shape out;
    out.qx = {l * c, l * s}, out.qy = {p * c - n * s, p * s + n * c};
    const Vec2 qx = out.qx, qy = out.qy;
    const float minX = std::min({0.0f, qx.x, qy.x, qx.x + qy.x});
    const float maxX = std::max({0.0f, qx.x, qy.x, qx.x + qy.x});
    const float minY = std::min({0.0f, qx.y, qy.y, qx.y + qy.y});
    const float maxY = std::max({0.0f, qx.y, qy.y, qx.y + qy.y});
    out.x0 = static_cast<int>(std::floor(minX + 1e-3f));
    out.y0 = static_cast<int>(std::floor(minY + 1e-3f));
    out.w = static_cast<int>(std::ceil(maxX - 1e-3f)) - out.x0;
    out.h = static_cast<int>(std::ceil(maxY - 1e-3f)) - out.y0;
    out.bytes = static_cast<size_t>(std::max(out.w, 0)) * std::max(out.h, 0) * 4;
    return out;
}

PosedImageCache::Layout PosedImageCache::LayoutOf(uint32_t format) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (format == kRgba32 || !SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) ||
        bpp != 32 || !r || !g || !b || !a)
        return {};  // not a packed 32-bit format with alpha: Color32's own
    return {format,
            true,
            std::countr_zero(r),
            std::countr_zero(g),
            std::countr_zero(b),
            std::countr_zero(a)};
}

bool PosedImageCache::Paint(const Bitmap& image, const Bitmap* pixels, const DrawVertex (&q)[4],
                            const Shape& shape, const Layout& layout, const Target& target,
                            bool& opaque) {
    const int w = shape.w, h = shape.h;
    auto clear = [&] {
        for (int j = 0; j < h; ++j)
            std::fill_n(target.row(j), w, Color32{0, 0, 0, 0});
    };
    clear();
    // An image read on demand is posed from its rows as they are read, if it can be;
    // otherwise read whole into `scratch` for as long as posing it takes.
    const bool byRows = !pixels && !image.complete() && image.rows;
    const float fx = static_cast<float>(-shape.x0), fy = static_cast<float>(-shape.y0);
    bool drawn = byRows && RenderRows(image, q, shape.qx, shape.qy, fx, fy, target);
    if (!drawn) {
        if (byRows) clear();  // not upright, or its rows did not all come: read it whole
        Bitmap scratch;
        if (const Bitmap* source = pixels ? pixels : image.Read(scratch)) {
            Render(*source, q, shape.qx, shape.qy, fx, fy, target);
            drawn = true;
        }
    }
    uint8_t alpha = 255;  // every pixel's alpha, and-ed
    for (int j = 0; drawn && j < h; ++j) {
        Color32* row = target.row(j);
        for (int i = 0; i < w; ++i)
            alpha &= row[i].a;
        if (!layout.convert) continue;
        for (int i = 0; i < w; ++i) {
            const Color32 c = row[i];
            reinterpret_cast<uint32_t*>(row)[i] =
                static_cast<uint32_t>(c.r) << layout.r | static_cast<uint32_t>(c.g) << layout.g |
                static_cast<uint32_t>(c.b) << layout.b | static_cast<uint32_t>(c.a) << layout.a;
        }
    }
    opaque = drawn && alpha == 255;
    return drawn;
}

namespace {

// A band of a prepared copy: pages of its own (where there are pages), so that freeing it
// hands them back to the system at once rather than to the allocator's free lists.
std::shared_ptr<uint32_t> Band(size_t pixels) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    const size_t bytes = pixels * sizeof(uint32_t);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    return {static_cast<uint32_t*>(p), [bytes](uint32_t* q) { munmap(q, bytes); }};
#else
    return {new (std::nothrow) uint32_t[pixels], std::default_delete<uint32_t[]>()};
#endif
}

}  // namespace

bool PosedImageCache::SizeAhead(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                                int& width, int& height) {
    DrawVertex q[4];
    Key key;
    if (!KeyFor(image, quad, q, key)) return false;
    const Shape shape = ShapeOf(key);
    width = shape.w, height = shape.h;
    return shape.w > 0 && shape.h > 0 && shape.bytes <= kLargestCopy;
}

void PosedImageCache::LargeCopies(std::vector<Held>& out) const {
    out.clear();
    for (const auto& [key, e] : entries_)
        if (e.texture && static_cast<size_t>(e.w) * e.h * 4 >= kCropFrom && !e.image.expired())
            out.push_back({key.image, e.w, e.h});
}

PosedImageCache::Canvas PosedImageCache::LendCanvas(int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || bytes > kLargestCopy) return {};
    MakeRoom(bytes);
    // A copy made ahead is a background's, opaque: made in the format it is drawn from (Adopt
    // turns it back if it is not).
    Canvas c;
    c.texture = SDL_CreateTexture(renderer_, plainFormat_ ? plainFormat_ : layout_.format,
                                  SDL_TEXTUREACCESS_STREAMING, width, height);
    if (c.texture && (SDL_LockTexture(c.texture, nullptr, &c.pixels, &c.pitch) != 0 ||
                      c.pitch % 4 != 0 || c.pitch / 4 < width)) {
        Unlend(c.texture);
        c = {};
    }
    return c;
}

void PosedImageCache::Unlend(SDL_Texture* texture) {
    if (!texture) return;
    SDL_UnlockTexture(texture);
    SDL_DestroyTexture(texture);
}

bool PosedImageCache::PoseAhead(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                                uint32_t format, Prepared& out, const Bitmap* pixels,
                                const Canvas* canvas) {
    DrawVertex q[4];
    Key key;
    if (!KeyFor(image, quad, q, key)) return false;
    const Shape shape = ShapeOf(key);
    if (shape.w <= 0 || shape.h <= 0 || shape.bytes > kLargestCopy) return false;
    const Layout layout = LayoutOf(format);
    std::vector<std::shared_ptr<uint32_t>> bands;
    std::vector<Color32*> rows(static_cast<size_t>(shape.h));
    for (int j = 0; canvas && j < shape.h; ++j)
        rows[j] = reinterpret_cast<Color32*>(static_cast<uint8_t*>(canvas->pixels) +
                                             static_cast<size_t>(j) * canvas->pitch);
    for (int j = 0; !canvas && j < shape.h; j += Prepared::kBandRows) {
        const int n = std::min(Prepared::kBandRows, shape.h - j);
        bands.push_back(Band(static_cast<size_t>(n) * shape.w));
        if (!bands.back()) return false;
        for (int k = 0; k < n; ++k)
            rows[j + k] =
                reinterpret_cast<Color32*>(bands.back().get()) + static_cast<size_t>(k) * shape.w;
    }
    bool opaque = true;
    const bool read = pixels && pixels->width == image->width && pixels->height == image->height &&
                      pixels->complete();
    // From pixels already read the copy's rows are posed in parts at once, each on a thread of
    // its own (a window's first background, which its first frame waits for): each part as
    // those rows of the whole copy, the same pixels.
    int parts = 1;
#if SV_THREADS
    if (read) parts = std::clamp(shape.h / (2 * Prepared::kBandRows), 1, kPoseParts);
#endif
    struct Part {
        bool drawn = false, opaque = false;
    };
    std::vector<Part> done(static_cast<size_t>(parts));
    auto pose = [&](int k) {
        const int first = shape.h * k / parts, last = shape.h * (k + 1) / parts;
        Shape part = shape;
        part.y0 += first, part.h = last - first;
        done[k].drawn =
            Paint(*image, read ? pixels : nullptr, q, part, layout,
                  Target{nullptr, shape.w, part.h, 0, rows.data() + first}, done[k].opaque);
    };
#if SV_THREADS
    std::vector<std::thread> others;
    for (int k = 1; k < parts; ++k) {
        try {
            others.emplace_back(pose, k);
        } catch (const std::system_error&) {
            pose(k);  // no thread to be had: here, then
        }
    }
#endif
    pose(0);
#if SV_THREADS
    for (std::thread& t : others)
        t.join();
#endif
    for (const Part& part : done) {
        if (!part.drawn) return false;
        opaque = opaque && part.opaque;
    }
    out.image = image;
    std::copy_n(quad, 4, out.quad);
    out.format = layout.format;
    out.width = shape.w, out.height = shape.h;
    out.bands = std::move(bands);
    out.texture = canvas ? canvas->texture : nullptr;
    out.opaque = opaque;
    return true;
}

bool PosedImageCache::Adopt(Prepared&& p) {
    // A lent texture is this cache's again, whatever comes of it.
    struct Lent {
        SDL_Texture* t;
        ~Lent() { Unlend(t); }
    } lent{std::exchange(p.texture, nullptr)};
    const std::shared_ptr<const Bitmap> image = p.image.lock();
    DrawVertex q[4];
    Key key;
    if (!image || p.format != layout_.format || !KeyFor(image, p.quad, q, key)) return false;
    const Shape shape = ShapeOf(key);
    if (p.width != shape.w || p.height != shape.h) return false;
    if (lent.t) {
        auto [it, added] = entries_.try_emplace(key);
        Entry& e = it->second;
        if (!added) Free(e);
        SDL_Texture* t = std::exchange(lent.t, nullptr);
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const bool plain = plainFormat_ != 0;
        e = {image, t, shape.x0, shape.y0, shape.w, shape.h, kNotDrawn, p.opaque, true, plain};
        bytes_ += shape.bytes;
        if (shape.bytes >= kCropFrom) ++largeChanges_;
        if (plain && !p.opaque) Replain(e, false);  // translucent after all: blended with alpha
        return true;
    }
    if (p.held) {
        const auto held = entries_.find(key);
        if (held == entries_.end() || !held->second.texture || held->second.image.lock() != image)
            return false;
        held->second.pinned = true;
        return true;
    }
    const size_t bandCount =
        static_cast<size_t>((shape.h + Prepared::kBandRows - 1) / Prepared::kBandRows);
    if (p.bands.size() != bandCount) return false;
    auto [it, added] = entries_.try_emplace(key);
    Entry& e = it->second;
    if (!added) Free(e);  // made meanwhile, or an old image's at its address: this one is as good
    e.pinned = true;      // not what makes room for it
    MakeRoom(shape.bytes);
    // An opaque copy is made ahead for a background, drawn untinted: held without alpha at once
    // (Replain), not copied into the format with alpha first and then again out of it.
    const bool plain = p.opaque && plainFormat_ != 0;
    SDL_Texture* t = SDL_CreateTexture(renderer_, plain ? plainFormat_ : layout_.format,
                                       SDL_TEXTUREACCESS_STREAMING, shape.w, shape.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        entries_.erase(it);  // the first draw tries again
        return false;
    }
    const size_t row = static_cast<size_t>(shape.w) * 4;
    for (size_t b = 0; b < bandCount; ++b) {
        const int first = static_cast<int>(b) * Prepared::kBandRows;
        const int n = std::min(Prepared::kBandRows, shape.h - first);
        for (int k = 0; k < n; ++k)
            std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<size_t>(first + k) * pitch,
                        p.bands[b].get() + static_cast<size_t>(k) * shape.w, row);
        p.bands[b].reset();
    }
    SDL_UnlockTexture(t);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    e = {image, t, shape.x0, shape.y0, shape.w, shape.h, kNotDrawn, p.opaque, true, plain};
    bytes_ += shape.bytes;
    if (shape.bytes >= kCropFrom) ++largeChanges_;
    return true;
}

bool PosedImageCache::Get(const std::shared_ptr<const Bitmap>& image, const DrawVertex* quad,
                          Placed& out) {
    DrawVertex q[4];
    Key key;
    if (!KeyFor(image, quad, q, key)) return false;
    const Color32 color = quad[0].color;
    // The corners of an upright quad are whole pixels, so as it moves between pixels its size
    // flips by one. A large one (a background, megabytes, remade at every flip otherwise) is
    // drawn from the copy a pixel larger, less its last row or column; a small one keeps both
    // copies, so that no edge of a panel's slice goes missing.
    int cropW = 0, cropH = 0;
    auto it = entries_.find(key);
    constexpr int32_t kPixel = static_cast<int32_t>(kSubPixel);
    const bool large = key.across > 0 && static_cast<size_t>(key.length / kPixel) *
                                                 static_cast<size_t>(key.across / kPixel) * 4 >=
                                             kCropFrom;
    if (it == entries_.end() && large && key.angle == 0 && key.along == 0) {
        for (auto [dl, da] : {std::pair{kPixel, 0}, {0, kPixel}, {kPixel, kPixel}}) {
            Key larger = key;
            larger.length += dl;
            larger.across += da;
            auto f = entries_.find(larger);
            if (f == entries_.end() || f->second.image.expired() || !f->second.texture) continue;
            it = f;
            cropW = (key.length + kPixel - 1) / kPixel;
            cropH = (key.across + kPixel - 1) / kPixel;
            break;
        }
    }
    bool added = it == entries_.end();
    if (added) it = entries_.try_emplace(key).first;
    Entry& e = it->second;
    if (!added && e.image.expired()) {
        // An old image died and a new one took its address.
        Free(e);
        added = true;
    }
    // A copy that could not be made is not tried again while it is asked for every frame (an
    // image whose pixels do not read would be read again, and fail again, each frame).
    if (!added && !e.texture) {
        e.lastUsed = frame_;
        return false;
    }
    if (added) {
        const Shape shape = ShapeOf(key);
        e.lastUsed = frame_;  // drawn this frame: not what makes room for it
        MakeRoom(shape.bytes);
        posedBytes_ += shape.bytes;
        // Rendered in place: a software renderer's streaming texture is locked as its own
        // pixels, so a copy costs no second buffer of its size.
        SDL_Texture* t = nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        if (shape.w > 0 && shape.h > 0 && shape.bytes <= kLargestCopy)
            t = SDL_CreateTexture(renderer_, layout_.format, SDL_TEXTUREACCESS_STREAMING, shape.w,
                                  shape.h);
        if (t && (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0 || pitch % 4 != 0)) {
            if (pixels) SDL_UnlockTexture(t);
            SDL_DestroyTexture(t);
            t = nullptr;
        }
        bool opaque = false, unread = false;
        const Bitmap* decoded = t ? DecodedFor(image, unread) : nullptr;
        const bool drawn =
            t && !unread &&
            Paint(*image, decoded, q, shape, layout_,
                  Target{static_cast<Color32*>(pixels), shape.w, shape.h, pitch / 4}, opaque);
        if (t) SDL_UnlockTexture(t);
        if (decoded && decoded != image.get()) Posed(image.get());
        if (!drawn) {
            if (t) SDL_DestroyTexture(t);
            e = {image, nullptr, 0, 0, 0, 0, frame_};
            return false;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        e = {image, t, shape.x0, shape.y0, shape.w, shape.h, 0, opaque};
        bytes_ += shape.bytes;
        if (shape.bytes >= kCropFrom) ++largeChanges_;
    }
    e.lastUsed = frame_;
    if (e.opaque && plainFormat_) Replain(e, color == Color32{255, 255, 255, 255});
    out = {e.texture,
           color,
           static_cast<int>(std::lround(q[0].position.x)) + e.x,
           static_cast<int>(std::lround(q[0].position.y)) + e.y,
           cropW > 0 ? std::min(cropW, e.w) : e.w,
           cropH > 0 ? std::min(cropH, e.h) : e.h,
           e.opaque};
    return true;
}

const Bitmap* PosedImageCache::DecodedFor(const std::shared_ptr<const Bitmap>& image,
                                          bool& unread) {
    unread = false;
    if (image->complete()) return image.get();
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    if (bytes >= kLargestDecodedKept) return nullptr;
    auto [it, added] = decoded_.try_emplace(image.get());
    Decoded& d = it->second;
    if (added || d.image.expired()) {  // (an old image's, at its address)
        d = Decoded{image, Bitmap(), frame_, false};
    } else {
        d.keep = true;  // posed again so soon: it turns, and will be again
    }
    d.lastUsed = frame_;
    if (!d.pixels.complete()) {
        Bitmap read;
        if (image->Read(read) == &read) d.pixels = std::move(read);
    }
    if (!d.pixels.complete()) {
        decoded_.erase(it);
        unread = true;
        return nullptr;
    }
    return &d.pixels;
}

void PosedImageCache::Posed(const Bitmap* image) {
    const auto it = decoded_.find(image);
    if (it != decoded_.end() && !it->second.keep) it->second.pixels = Bitmap();
}

size_t PosedImageCache::decodedBytes() const {
    size_t n = 0;
    for (const auto& [key, d] : decoded_)
        n += d.pixels.pixels.size() * sizeof(Color32);
    return n;
}

// An opaque copy drawn as it is (untinted, at full alpha) is held in the target's format without
// alpha: SDL then copies its rows as they are, where from the format with alpha it masks every
// pixel. Tinted or translucent it goes back to the format with alpha, which SDL blends as before
// (its blend from a format without alpha rounds otherwise). The bytes are the same in both: the
// alpha byte, 255, is unused in the target.
void PosedImageCache::Replain(Entry& e, bool plain) {
    if (e.plain == plain || !e.texture) return;
    SDL_Texture* t = SDL_CreateTexture(renderer_, plain ? plainFormat_ : layout_.format,
                                       SDL_TEXTUREACCESS_STREAMING, e.w, e.h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t) return;
    if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0 ||
        SDL_UpdateTexture(t, nullptr, pixels, pitch) != 0) {
        if (pixels) SDL_UnlockTexture(e.texture);
        SDL_DestroyTexture(t);
        return;
    }
    SDL_UnlockTexture(e.texture);
    SDL_DestroyTexture(e.texture);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    e.texture = t;
    e.plain = plain;
}

void PosedImageCache::Free(Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    const size_t bytes = static_cast<size_t>(e.w) * e.h * 4;
    bytes_ -= bytes;
    freed_ += bytes;
    if (bytes >= kCropFrom) ++largeChanges_;
    e.texture = nullptr;
    e.w = e.h = 0;
}

template <class Pred>
void PosedImageCache::Evict(Pred pred) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (pred(it->first, it->second)) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void PosedImageCache::EndFrame() {
    Evict([this](const Key&, const Entry& e) {
        return e.image.expired() || (!e.texture && e.lastUsed != frame_);
    });
    std::erase_if(decoded_, [this](const auto& kv) {
        return kv.second.image.expired() || frame_ - kv.second.lastUsed >= kKeepDecodedFrames;
    });
    MakeRoom(0);
    // Not in a frame that posed much itself (a copy the size of the view): the pages handed
    // back are faulted in again by the next copies, which that frame cannot afford; the next
    // frame's end does it.
    if (freed_ >= kReturnPagesFrom && posedBytes_ < kReturnPagesFrom) ReturnFreePages();
    posedBytes_ = 0;
    ++frame_;
}

void PosedImageCache::MakeRoom(size_t bytes) {
    // Whole frames' worth of the oldest copies go, never this frame's nor those kept for the
    // next scene; within a frame not the last frame's either, which this one is likely still
    // to draw (a glow over the view drawn after the sprites whose copies push it out would be
    // posed again every frame).
    const uint64_t kept = bytes > 0 && frame_ > 0 ? frame_ - 1 : frame_;
    while (bytes_ + bytes > budget_) {
        uint64_t oldest = kept;
        for (const auto& [key, e] : entries_)
            if (!e.pinned) oldest = std::min(oldest, e.lastUsed);
        if (oldest >= kept) break;
        Evict([oldest](const Key&, const Entry& e) { return !e.pinned && e.lastUsed == oldest; });
    }
    // Before a large copy takes pages of its own, those of the copies gone go back: freed among
    // everything else on the heap they would not serve it, and would stay resident beside it.
    if (bytes >= kReturnPagesFrom && freed_ >= kReturnPagesFrom) ReturnFreePages();
}

// A copy of some hundred kilobytes (a sprite's, a glow over the view once a large one has been
// freed, as glibc then raises its threshold for mapping blocks of their own) comes from the
// heap, among everything else: freed, its pages stay resident until the heap's top is free too.
// A game turns over its sprites' copies all the time, so without this the heap keeps their
// largest total resident beside whatever copy comes next (2 MB of a game's peak, measured).
void PosedImageCache::ReturnFreePages() {
    freed_ = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool PosedImageCache::Holds(const std::shared_ptr<const Bitmap>& image,
                            const DrawVertex* quad) const {
    DrawVertex q[4];
    Key key;
    if (!KeyFor(image, quad, q, key)) return false;
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.texture && it->second.image.lock() == image;
}

void PosedImageCache::ClearUnpinned() {
    Evict([](const Key&, const Entry& e) { return !e.pinned; });
    decoded_.clear();
}

void PosedImageCache::ReleaseUndrawn() {
    Evict([this](const Key&, const Entry& e) { return e.lastUsed != frame_; });
    std::erase_if(decoded_, [this](const auto& kv) { return kv.second.lastUsed != frame_; });
    for (auto& [key, e] : entries_)
        e.pinned = false;
}

void PosedImageCache::Invalidate(const Bitmap* image) {
    Evict([image](const Key& k, const Entry&) { return k.image == image; });
    decoded_.erase(image);
}

void PosedImageCache::Clear() {
    for (auto& [key, e] : entries_)
        Free(e);
    entries_.clear();
    decoded_.clear();
    ReturnFreePages();
}

}  // namespace sv
