#include "platform/ui/font_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/caches.h"
#include "platform/core/log.h"
#include "platform/io/assets.h"

namespace sv {
namespace {

constexpr int kMinPixelSize = 1, kMaxPixelSize = 200;
constexpr char32_t kFallback = U'?';
constexpr int kNarrowestAtlas = 64;
// Hinting snaps a glyph's stems to whole pixels: it shows in small text, not from about this
// size up, where it would cost the face's set-up program for the size and a program per glyph
// (half of an atlas's build). A phone's 3x screen draws every label of the game this large.
constexpr int kUnhintedFrom = 32;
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
    // Each face's file, read at its first build and kept for the next (a few per size as the
    // labels first show): in memory, FreeType reads glyphs without a seek and a read per glyph.
    std::string faces[2];
    bool failed[2] = {false, false};  // per face: logged once, not retried
    // Each size's face, kept open from its first build for the next: opening one runs the
    // face's set-up program for that size again, over a third of a build's cost. Declared
    // after the files they read, so that they close first.
    std::map<std::pair<bool, int>, std::unique_ptr<TTF_Font, void (*)(TTF_Font*)>> fonts;
};
Cache& TheCache();

// Low memory: the atlases go; labels keep the atlas they were laid out with, and the next Get
// rasterises afresh. A face that failed stays failed.
size_t ReleaseAtlases() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const size_t n = cache.atlases.size();
    cache.atlases.clear();
    cache.fonts.clear();
    cache.faces[0].clear();
    cache.faces[1].clear();
    return n;
}

Cache& TheCache() {
    static Cache c;
    static const bool registered = (Caches::Register("glyph atlases", ReleaseAtlases), true);
    (void)registered;
    return c;
}

// Held by every atlas: the fallback. A text with a digit brings in all ten (counters and
// timers change every few frames; their digits should not rebuild the atlas one by one); a
// size that never shows one rasterises none (a title's large size holds its own letters).
constexpr char32_t kAlwaysHeld = kFallback;
constexpr std::u32string_view kDigits = U"0123456789";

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
    if (asked.empty()) asked.push_back(kAlwaysHeld);
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c >= U'0' && c <= U'9')
            asked.insert(asked.end(), kDigits.begin(), kDigits.end());
        else if (Drawable(c))
            asked.push_back(c);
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
    // The coverage first, row by row (the blended glyph is 32-bit with alpha; any other format
    // goes through SDL), then its ink box is found and cut out of it.
    const SDL_PixelFormat* f = s->format;
    std::vector<uint8_t> coverage(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint8_t* out = coverage.data() + static_cast<size_t>(y) * s->w;
        if (f->BytesPerPixel == 4 && f->Amask) {
            const Uint32 mask = f->Amask;
            const int shift = f->Ashift, loss = f->Aloss;
            for (int x = 0; x < s->w; ++x) {
                Uint32 px;
                SDL_memcpy(&px, row + 4 * x, 4);
                out[x] = static_cast<uint8_t>(((px & mask) >> shift) << loss);
            }
            continue;
        }
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            SDL_memcpy(&px, row + x * f->BytesPerPixel, f->BytesPerPixel);
            Uint8 cr, cg, cb, ca;
            SDL_GetRGBA(px, f, &cr, &cg, &cb, &ca);
            out[x] = ca;
        }
    }
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = coverage.data() + static_cast<size_t>(y) * s->w;
        int first = 0, last = s->w - 1;
        while (first < s->w && row[first] == 0)
            ++first;
        if (first == s->w) continue;
        while (row[last] == 0)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 >= x0) {
        r.glyph.w = x1 - x0 + 1;
        r.glyph.h = y1 - y0 + 1;
        // A glyph reaching left of its pen is drawn shifted right by that much.
        r.glyph.left = static_cast<float>(x0 - std::max(0, -minx));
        r.glyph.top = static_cast<float>(ascent - y0);
        r.alpha.resize(static_cast<size_t>(r.glyph.w) * r.glyph.h);
        for (int y = 0; y < r.glyph.h; ++y)
            std::copy_n(coverage.data() + static_cast<size_t>(y0 + y) * s->w + x0, r.glyph.w,
                        r.alpha.data() + static_cast<size_t>(y) * r.glyph.w);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return r;
}

}  // namespace

struct FontAtlasBuilder {
    // The atlas of `codes`. What `before` (the atlas of this face and size it replaces, built
    // for the codes `tried`) holds is taken from it rather than rasterised again, and a code
    // it tried without holding is one the face lacks: the result is the atlas a build from
    // nothing would make.
    static std::shared_ptr<const FontAtlas> Build(TTF_Font* font, int pixelSize,
                                                  const std::vector<char32_t>& codes,
                                                  const FontAtlas* before = nullptr,
                                                  const std::vector<char32_t>& tried = {}) {
        auto atlas = std::make_shared<FontAtlas>();
        atlas->pixelSize_ = pixelSize;
        const int ascent = TTF_FontAscent(font);
        atlas->ascent_ = static_cast<float>(ascent);
        atlas->descent_ = static_cast<float>(TTF_FontDescent(font));
        atlas->lineSkip_ = static_cast<float>(TTF_FontLineSkip(font));
        if (before && (!before->image_ || before->pixelSize_ != pixelSize)) before = nullptr;

        std::vector<Raster> rasters;
        for (char32_t c : codes) {
            if (before && Listed(tried, c)) {
                if (Listed(before->codes_, c)) rasters.push_back(Held(*before, c));
            } else if (TTF_GlyphIsProvided32(font, c)) {
                rasters.push_back(RasteriseGlyph(font, c, ascent));
            }
        }

        // Shelf packing, tallest first so that a shelf holds glyphs of like height, with a
        // one-pixel gutter, so filtering never bleeds a neighbour in. The atlas is the
        // narrowest power of two no taller than wide, up to a width by size: a label's few
        // large glyphs make a small texture, not a 2048-pixel strip to fill and upload.
        const int widest = pixelSize <= 24    ? 256
                           : pixelSize <= 64  ? 512
                           : pixelSize <= 128 ? 1024
                                              : 2048;
        std::stable_sort(rasters.begin(), rasters.end(),
                         [](const Raster& a, const Raster& b) { return a.glyph.h > b.glyph.h; });
        // Places the glyphs on shelves `width` wide; the height they take, or none when a
        // glyph does not fit across.
        auto pack = [&rasters](int width) -> std::optional<int> {
            int penX = 1, penY = 1, shelf = 0;
            for (Raster& r : rasters) {
                if (r.glyph.w == 0) continue;
                if (r.glyph.w + 2 > width) return std::nullopt;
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
            return penY + shelf + 1;
        };
        int width = kNarrowestAtlas;
        std::optional<int> height = pack(width);
        while (!height || (width<widest&& * height> width))
            height = pack(width *= 2);
        auto image = std::make_shared<Bitmap>(width, *height, Color32{255, 255, 255, 0});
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
        // The pairs `before` held come from its table.
        atlas->asciiKerning_.assign(95 * 95, 0);
        std::vector<char32_t> ascii;
        for (char32_t c : atlas->codes_)
            if (c >= 32 && c < 127) ascii.push_back(c);
        auto held = [before](char32_t c) { return before && Listed(before->codes_, c); };
        for (char32_t a : ascii)
            for (char32_t b : ascii) {
                const size_t at = static_cast<size_t>(a - 32) * 95 + (b - 32);
                if (held(a) && held(b)) {
                    atlas->asciiKerning_[at] = before->asciiKerning_[at];
                    continue;
                }
                const int k = TTF_GetFontKerningSizeGlyphs32(font, a, b);
                atlas->asciiKerning_[at] = static_cast<signed char>(std::clamp(k, -127, 127));
            }
        return atlas;
    }

  private:
    // The glyph of `c` as `atlas` holds it, its ink copied out.
    static Raster Held(const FontAtlas& atlas, char32_t c) {
        Raster r{c, atlas.glyph(c), {}};
        const Bitmap& image = *atlas.image_;
        r.alpha.resize(static_cast<size_t>(r.glyph.w) * r.glyph.h);
        for (int y = 0; y < r.glyph.h; ++y)
            for (int x = 0; x < r.glyph.w; ++x)
                r.alpha[static_cast<size_t>(y) * r.glyph.w + x] =
                    image.at(r.glyph.x + x, r.glyph.y + y).a;
        return r;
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
    std::string& face = cache.faces[bold];
    if (face.empty()) {
        if (std::string error = Assets::ReadFile(path, kMaxFontBytes, face); !error.empty())
            return fail(error);
        if (face.empty()) return fail("an empty file, not a font");
    }
    auto open = cache.fonts.find(key);
    if (open == cache.fonts.end()) {
        TTF_Font* font = TTF_OpenFontRW(
            SDL_RWFromConstMem(face.data(), static_cast<int>(face.size())), 1, pixelSize);
        if (!font) {
            face.clear();
            return fail(TTF_GetError());
        }
        if (pixelSize >= kUnhintedFrom) TTF_SetFontHinting(font, TTF_HINTING_NONE);
        open = cache.fonts
                   .emplace(key, std::unique_ptr<TTF_Font, void (*)(TTF_Font*)>(
                                     font, [](TTF_Font* f) { TTF_CloseFont(f); }))
                   .first;
    }
    TTF_Font* font = open->second.get();
    // Rebuilt with what earlier texts asked for and what this one adds, only the new ones
    // rasterised; a label laid out with the old atlas keeps it until it is laid out again.
    Sized& sized = cache.atlases[key];
    const std::vector<char32_t> tried = sized.asked;
    AddAsked(text, sized.asked);
    sized.atlas = FontAtlasBuilder::Build(font, pixelSize, sized.asked, sized.atlas.get(), tried);
    return sized.atlas;
}

void FontAtlas::SetFontFolder(std::string folder) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.folder = std::move(folder);
    cache.atlases.clear();
    cache.fonts.clear();
    cache.faces[0].clear();
    cache.faces[1].clear();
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
