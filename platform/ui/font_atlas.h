#pragma once
// Glyph atlases: one per (face, pixel size), rasterised on first use with SDL_ttf into a
// Bitmap of white pixels whose alpha is the glyph's coverage (no renderer needed). Holds '?'
// and every character that a text at that size has asked for and the face provides, and all
// ten digits once a text at that size has shown one (an atlas is built anew when a text asks
// for a new one: a few times per size, as the labels first show, rasterising only the new
// glyphs); characters it does not hold read as '?'.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"

namespace sv {

struct Glyph {
    // The glyph's ink in the atlas, in pixels; zero size for a blank glyph (a space).
    int x = 0, y = 0, w = 0, h = 0;
    // From the pen position on the baseline to the ink's left edge, and up to its top edge.
    float left = 0, top = 0;
    float advance = 0;
};

class FontAtlas {
  public:
    // The atlas for DejaVu Sans (or Sans Bold) at `pixelSize` (clamped to 1–200) that holds
    // the characters of `text` (UTF-8) the face provides; nullptr when the font cannot be
    // loaded (logged once per face).
    static std::shared_ptr<const FontAtlas> Get(bool bold, int pixelSize,
                                                std::string_view text = {});
    // Where the faces are read from: by default "fonts" in the packaged assets (Assets), where
    // the build copies DejaVu Sans; tests point this elsewhere. Empty: the default again.
    static void SetFontFolder(std::string folder);
    static std::string fontFolder();

    // The glyph of a code point, or of '?' for one the atlas does not hold.
    const Glyph& glyph(char32_t c) const;
    // Pair kerning in pixels (pairs of the ASCII characters it holds; 0 otherwise).
    float kerning(char32_t left, char32_t right) const;
    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative: below the baseline
    float lineSkip() const { return lineSkip_; }
    const std::shared_ptr<const Bitmap>& image() const { return image_; }

    FontAtlas() = default;  // built by Get

  private:
    friend struct FontAtlasBuilder;
    int pixelSize_ = 0;
    float ascent_ = 0, descent_ = 0, lineSkip_ = 0;
    std::vector<char32_t> codes_;            // sorted
    std::vector<Glyph> glyphs_;              // parallel to codes_
    std::vector<signed char> asciiKerning_;  // 95 × 95, printable ASCII pairs
    std::shared_ptr<const Bitmap> image_;
};

// Decodes the next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a bad byte.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace sv
