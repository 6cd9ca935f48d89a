#include "platform/ui/font_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/core/caches.h"
#include "platform/core/log.h"
#include "platform/io/assets.h"

namespace sv {
namespace {

constexpr int kMinPixelSize = 1, kMaxPixelSize = 200;
constexpr char32_t kFallback = U'?';
// DejaVu Sans is about 750 KB; a face file far beyond that is not one of ours.
constexpr size_t kMaxFontBytes = size_t{32} << 20;

// One size of one face: its atlas, and the characters that texts at this size have asked for
// (the atlas holds those the face provides).
struct Sized {
    std::shared_ptr<const FontAtlas> atlas;
    std::vector<char32_t> asked;  // sorted
};

struct Cache {
    std::mutex mutex;
    std::string folder;  // empty: "fonts" in the packaged assets
    std::map<std::pair<bool, int>, Sized> atlases;
    bool failed[2] = {false, false};  // per face: logged once, not retried
};
Cache& TheCache();

// Low memory: the atlases go; labels keep the atlas they were laid out with, and the next Get
// rasterises afresh. A face that failed stays failed.
size_t ReleaseAtlases() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const size_t n = cache.atlases.size();
    cache.atlases.clear();
    return n;
}

Cache& TheCache() {
    static Cache c;
    static const bool registered = (Caches::Register("glyph atlases", ReleaseAtlases), true);
    (void)registered;
    return c;
}

// Held by every atlas: the fallback and the digits (counters and timers change every few
// frames; their digits should not rebuild the atlas one by one).
constexpr std::u32string_view kAlwaysHeld = U"?0123456789";

// A character worth asking the face for: not a control character.
bool Drawable(char32_t c) {
    return c >= 32 && !(c >= 127 && c < 160);
}

bool Listed(const std::vector<char32_t>& sorted, char32_t c) {
    return std::binary_search(sorted.begin(), sorted.end(), c);
}

// Whether `text` has a character that `asked` does not list.
bool AsksForMore(std::string_view text, const std::vector<char32_t>& asked) {
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (Drawable(c) && !Listed(asked, c)) return true;
    }
    return false;
}

void AddAsked(std::string_view text, std::vector<char32_t>& asked) {
    if (asked.empty()) asked.assign(kAlwaysHeld.begin(), kAlwaysHeld.end());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (Drawable(c)) asked.push_back(c);
    }
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
}

struct Raster {
    char32_t code;
    Glyph glyph;
    std::vector<uint8_t> alpha;  // w × h coverage of the ink box
};

// Renders one glyph and crops it to its ink; the surface's row 0 is the ascent line.
Raster RasteriseGlyph(TTF_Font* font, char32_t code, int ascent) {
    Raster r{code, {}, {}};
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance) == 0)
        r.glyph.advance = static_cast<float>(advance);
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, code, SDL_Color{255, 255, 255, 255});
    if (!s) return r;
    SDL_LockSurface(s);
    const SDL_PixelFormat* f = s->format;
    auto alphaAt = [s, f](int x, int y) -> uint8_t {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        Uint32 px = 0;
        if (f->BytesPerPixel == 4)
            px = reinterpret_cast<const Uint32*>(row)[x];
        else
            SDL_memcpy(&px, row + x * f->BytesPerPixel, f->BytesPerPixel);
        if (f->Amask) return static_cast<uint8_t>(((px & f->Amask) >> f->Ashift) << f->Aloss);
        Uint8 cr, cg, cb, ca;
        SDL_GetRGBA(px, f, &cr, &cg, &cb, &ca);
        return ca;
    };
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(x, y) > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) {
        r.glyph.w = x1 - x0 + 1;
        r.glyph.h = y1 - y0 + 1;
        // A glyph reaching left of its pen is drawn shifted right by that much.
        r.glyph.left = static_cast<float>(x0 - std::max(0, -minx));
        r.glyph.top = static_cast<float>(ascent - y0);
        r.alpha.resize(static_cast<size_t>(r.glyph.w) * r.glyph.h);
        for (int y = 0; y < r.glyph.h; ++y)
            for (int x = 0; x < r.glyph.w; ++x)
                r.alpha[static_cast<size_t>(y) * r.glyph.w + x] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return r;
}

}  // namespace

struct FontAtlasBuilder {
    static std::shared_ptr<const FontAtlas> Build(TTF_Font* font, int pixelSize,
                                                  const std::vector<char32_t>& codes) {
        auto atlas = std::make_shared<FontAtlas>();
        atlas->pixelSize_ = pixelSize;
        const int ascent = TTF_FontAscent(font);
        atlas->ascent_ = static_cast<float>(ascent);
        atlas->descent_ = static_cast<float>(TTF_FontDescent(font));
        atlas->lineSkip_ = static_cast<float>(TTF_FontLineSkip(font));

        std::vector<Raster> rasters;
        for (char32_t c : codes)
            if (TTF_GlyphIsProvided32(font, c)) rasters.push_back(RasteriseGlyph(font, c, ascent));

        // Shelf packing, tallest first so that a shelf holds glyphs of like height, with a
        // one-pixel gutter, so filtering never bleeds a neighbour in.
        const int width = pixelSize <= 24    ? 256
                          : pixelSize <= 64  ? 512
                          : pixelSize <= 128 ? 1024
                                             : 2048;
        std::stable_sort(rasters.begin(), rasters.end(),
                         [](const Raster& a, const Raster& b) { return a.glyph.h > b.glyph.h; });
        int penX = 1, penY = 1, shelf = 0;
        for (Raster& r : rasters) {
            if (r.glyph.w == 0) continue;
            if (penX + r.glyph.w + 1 > width) {
                penX = 1;
                penY += shelf + 1;
                shelf = 0;
            }
            r.glyph.x = penX;
            r.glyph.y = penY;
            penX += r.glyph.w + 1;
            shelf = std::max(shelf, r.glyph.h);
        }
        auto image = std::make_shared<Bitmap>(width, penY + shelf + 1, Color32{255, 255, 255, 0});
        for (const Raster& r : rasters)
            for (int y = 0; y < r.glyph.h; ++y)
                for (int x = 0; x < r.glyph.w; ++x)
                    image->at(r.glyph.x + x, r.glyph.y + y).a =
                        r.alpha[static_cast<size_t>(y) * r.glyph.w + x];
        atlas->image_ = std::move(image);

        std::sort(rasters.begin(), rasters.end(),
                  [](const Raster& a, const Raster& b) { return a.code < b.code; });
        for (const Raster& r : rasters) {
            atlas->codes_.push_back(r.code);
            atlas->glyphs_.push_back(r.glyph);
        }
        // Pairs of the ASCII characters it holds (each pair asks the face for both glyphs:
        // all 95 × 95 would load every glyph of the range at every build).
        atlas->asciiKerning_.assign(95 * 95, 0);
        std::vector<char32_t> ascii;
        for (char32_t c : atlas->codes_)
            if (c >= 32 && c < 127) ascii.push_back(c);
        for (char32_t a : ascii)
            for (char32_t b : ascii) {
                const int k = TTF_GetFontKerningSizeGlyphs32(font, a, b);
                atlas->asciiKerning_[(a - 32) * 95 + (b - 32)] =
                    static_cast<signed char>(std::clamp(k, -127, 127));
            }
        return atlas;
    }
};

std::shared_ptr<const FontAtlas> FontAtlas::Get(bool bold, int pixelSize, std::string_view text) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    auto key = std::make_pair(bold, pixelSize);
    auto it = cache.atlases.find(key);
    if (it != cache.atlases.end() && !AsksForMore(text, it->second.asked)) return it->second.atlas;
    if (cache.failed[bold]) return nullptr;

    const std::string folder = cache.folder.empty() ? Assets::Path("fonts") : cache.folder;
    const std::string path = folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    auto fail = [&](const std::string& why) -> std::shared_ptr<const FontAtlas> {
        Log::Error("ui: cannot load font " + path + ": " + why + "; labels in it stay empty");
        cache.failed[bold] = true;
        return nullptr;
    };
    if (!TTF_WasInit() && TTF_Init() != 0)
        return fail(std::string("cannot start the font engine: ") + TTF_GetError());
    // The face file is read for the build and goes with it (an atlas is built a few dozen
    // times a game; the file is 0.7 MB): in memory, FreeType reads glyphs without a seek and
    // a read per glyph.
    std::string face;
    if (std::string error = Assets::ReadFile(path, kMaxFontBytes, face); !error.empty())
        return fail(error);
    if (face.empty()) return fail("an empty file, not a font");
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(face.data(), static_cast<int>(face.size())),
                                    1, pixelSize);
    if (!font) return fail(TTF_GetError());
    // Rebuilt with what earlier texts asked for and what this one adds; a label laid out with
    // the old atlas keeps it until it is laid out again.
    Sized& sized = cache.atlases[key];
    AddAsked(text, sized.asked);
    sized.atlas = FontAtlasBuilder::Build(font, pixelSize, sized.asked);
    TTF_CloseFont(font);
    return sized.atlas;
}

void FontAtlas::SetFontFolder(std::string folder) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.folder = std::move(folder);
    cache.atlases.clear();
    cache.failed[0] = cache.failed[1] = false;
}

std::string FontAtlas::fontFolder() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    return cache.folder;
}

const Glyph& FontAtlas::glyph(char32_t c) const {
    auto it = std::lower_bound(codes_.begin(), codes_.end(), c);
    if (it != codes_.end() && *it == c) return glyphs_[it - codes_.begin()];
    if (c != kFallback) return glyph(kFallback);
    static const Glyph kNone{};
    return kNone;
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    if (left < 32 || left > 126 || right < 32 || right > 126 || asciiKerning_.empty()) return 0;
    return asciiKerning_[(left - 32) * 95 + (right - 32)];
}

char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int extra = b0 < 0x80           ? 0
                : (b0 >> 5) == 0x6  ? 1
                : (b0 >> 4) == 0xE  ? 2
                : (b0 >> 3) == 0x1E ? 3
                                    : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return c;
}

}  // namespace sv
