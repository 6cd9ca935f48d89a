#pragma once
// Reads a PNG from a file into a straight-alpha RGBA8 Bitmap: how the game loads the sprites
// that the build baked from the procedural art (every one a PNG; any other file is refused).
// libpng decodes straight into the bitmap's rows, with no second copy of the image on the way,
// and checks each chunk's CRC as it goes (zlib's checksum of the inflated bytes, which would
// only repeat that check over four times the bytes, is skipped).

#include <cstddef>
#include <memory>
#include <string>

#include "platform/render/sprite.h"

namespace sv {

// Sides beyond this are not an image of ours: refused before anything is allocated.
inline constexpr int kMaxImageSide = 16384;
// No image of ours is a larger file: refused before anything is read.
inline constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;

// The largest image a use takes (a sprite is far smaller than a background). A larger one is
// refused from its header, before its pixels are allocated or decoded, naming `use`.
struct ImageLimits {
    int maxWidth = kMaxImageSide, maxHeight = kMaxImageSide;
    const char* use = "an image";
};

// Replaces `out` with the file's pixels and returns true; on a missing, unreadable, damaged
// or oversized file returns false, leaves `out` as it was and puts a one-line reason naming
// the file in `error`. Thread-safe (scene preparation reads on a worker).
bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error,
                   const ImageLimits& limits = {});
// Checks that the file is a whole PNG without decoding it, and gives its size: its signature, a
// header libpng reads (its size within the limits), every chunk whole and its CRC right, image
// data, the end chunk last; false with a one-line reason naming the file as LoadImageFile gives
// one (in the same words for a file that is no PNG, too large or cut short). Damage to a
// file (a cut, a changed byte) fails this; what it passes decodes, but for compressed data made
// wrong with its CRCs made to match (which no accident does). Reads the file once, a fraction
// of decoding's cost.
bool CheckImageFile(const std::string& path, int& width, int& height, std::string& error,
                    const ImageLimits& limits = {});
// The image's size from its header alone.
bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error,
                   const ImageLimits& limits = {});
// Hands the file's rows to `row` from the top, each only for the call; no more than one row is
// held. An interlaced PNG cannot be read so (false, with the reason).
bool ReadImageRows(const std::string& path, const Bitmap::RowSink& row, std::string& error,
                   const ImageLimits& limits = {});

// Reads a PNG into a Bitmap of its size a band of rows at a time, from the top: for work that
// stops between bands (the main loop's slices where there are no threads). An interlaced PNG
// cannot be read so. One thread at a time.
class ImageBandReader final : public Bitmap::BandRead {
  public:
    // Opens the file and reads its header; ok() is false (error() says why, naming the file as
    // LoadImageFile does) when that failed.
    explicit ImageBandReader(const std::string& path, const ImageLimits& limits = {});
    ~ImageBandReader() override;
    ImageBandReader(const ImageBandReader&) = delete;
    ImageBandReader& operator=(const ImageBandReader&) = delete;

    // Decodes up to `rows` more rows into `into`, which the first band makes the image's size
    // (and later bands must find so); false once reading has failed.
    bool Read(Bitmap& into, int rows) override;
    bool ok() const;
    bool done() const override;  // every row is in
    const std::string& error() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sv
