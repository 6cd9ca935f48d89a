#include "platform/io/image_file.h"

#include <SDL.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/io/assets.h"

namespace sv {
namespace {

static_assert(sizeof(Color32) == 4, "a Bitmap row is handed to libpng as RGBA bytes");

// Where libpng reads from and what went wrong; plain data, as it lives across libpng's
// longjmp.
struct Source {
    SDL_RWops* file = nullptr;
    char message[160] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // a harmless oddity in a readable file

void ReadData(png_structp png, png_bytep data, size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (SDL_RWread(source->file, data, 1, n) != n) png_error(png, "the file ends early");
}

// What a read gives: the image's pixels, its rows handed over one at a time, or its size alone.
enum class Want { Pixels, Rows, Size };

std::string TooLarge(uint32_t width, uint32_t height, const ImageLimits& limits) {
    return std::to_string(width) + "x" + std::to_string(height) + " pixels, more than " +
           limits.use + " takes (" + std::to_string(std::min(limits.maxWidth, kMaxImageSide)) +
           "x" + std::to_string(std::min(limits.maxHeight, kMaxImageSide)) + ")";
}

// Outside the frame that calls setjmp, so that no exception is ever live across libpng's jump.
bool Allocate(std::vector<Color32>& pixels, size_t n) noexcept {
    try {
        pixels.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Starts decoding a PNG: its header and, unless only its size is wanted, what makes its rows
// come out as 8-bit RGBA. Returns the read (nullptr, with the reason in `source`, on failure or
// once the size is read). libpng reports an error by a longjmp back into this frame: it holds
// no C++ object with a destructor, and nothing it changes after setjmp is read after the jump.
png_structp Begin(Source& source, Want want, const ImageLimits& limits, png_infop& info,
                  png_uint_32& width, png_uint_32& height, int& passes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.message, sizeof source.message, "out of memory");
        return nullptr;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &source, ReadData);
    png_set_sig_bytes(png, 8);  // read by the caller
    png_set_user_limits(png, static_cast<png_uint_32>(std::min(limits.maxWidth, kMaxImageSide)),
                        static_cast<png_uint_32>(std::min(limits.maxHeight, kMaxImageSide)));
    // Text, colour profiles and the like are not read at all: a few bytes of one can inflate
    // to megabytes, and none of them changes the pixels as they are read here.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // libpng checks every chunk's CRC as it reads (and CheckImageFile did before): damage is
    // caught by that. zlib's own checksum of the inflated bytes would only repeat it, over four
    // times as many bytes.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (width > static_cast<png_uint_32>(std::min(limits.maxWidth, kMaxImageSide)) ||
        height > static_cast<png_uint_32>(std::min(limits.maxHeight, kMaxImageSide))) {
        std::snprintf(source.message, sizeof source.message, "%s",
                      TooLarge(width, height, limits).c_str());
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    if (want == Want::Size) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    // Whatever the file holds, the rows come out as straight-alpha RGBA bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png);
    if (want != Want::Pixels && passes > 1)
        png_error(png, "an interlaced image cannot be read a row at a time");
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * sizeof(Color32))
        png_error(png, "the rows do not come out as RGBA");
    return png;
}

// Decodes rows `from` to `to` (excluded) of every pass into `pixels` (the image's, `width`
// wide); false, with the reason in the read's Source, once libpng has failed. The longjmp
// lands in this frame, as in Begin.
bool DecodeRows(png_structp png, Color32* pixels, png_uint_32 width, png_uint_32 from,
                png_uint_32 to, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = from; y < to; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(&pixels[size_t{y} * width]), nullptr);
    return true;
}

bool DecodeEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

// Decodes a PNG's header and, unless only its size is wanted, its rows as 8-bit RGBA: into
// `pixels` (width x height, set first by the header), or a row at a time into `row` for `sink`.
bool Decode(Source& source, Want want, const ImageLimits& limits, png_uint_32& width,
            png_uint_32& height, std::vector<Color32>& pixels, std::vector<Color32>& row,
            const Bitmap::RowSink* sink) {
    png_infop info = nullptr;
    int passes = 1;
    png_structp png = Begin(source, want, limits, info, width, height, passes);
    if (!png) return want == Want::Size && source.message[0] == 0;
    bool ok = true;
    if (want == Want::Pixels) {
        ok = Allocate(pixels, static_cast<size_t>(width) * height);
        if (!ok) std::snprintf(source.message, sizeof source.message, "out of memory");
        ok = ok && DecodeRows(png, pixels.data(), width, 0, height, passes);
    } else {
        ok = Allocate(row, width);
        if (!ok) std::snprintf(source.message, sizeof source.message, "out of memory");
        for (png_uint_32 y = 0; ok && y < height; ++y) {
            ok = DecodeRows(png, row.data(), width, 0, 1, 1);
            if (ok) (*sink)(static_cast<int>(y), row.data());
        }
    }
    ok = ok && DecodeEnd(png);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

using File = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;

// Opens `path` and reads its signature and the header's start: an image larger than the use is
// refused from that (libpng reads every chunk up to the pixels before it gives the size). The
// file is left after the signature.
File Open(const std::string& path, const ImageLimits& limits, std::string& error) {
    std::string problem;
    File file(Assets::OpenFile(path, kMaxImageFileBytes, problem), SDL_RWclose);
    if (!file) {
        error = path + ": " + problem;
        return File(nullptr, SDL_RWclose);
    }
    png_byte head[24] = {};
    const size_t got = SDL_RWread(file.get(), head, 1, sizeof head);
    if (got < 8 || png_sig_cmp(head, 0, 8) != 0) {
        error = path + (got == 0 ? ": an empty file, not a PNG image" : ": not a PNG image");
        return File(nullptr, SDL_RWclose);
    }
    if (got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
        const uint32_t w = png_get_uint_32(head + 16), h = png_get_uint_32(head + 20);
        if (w > static_cast<uint32_t>(std::min(limits.maxWidth, kMaxImageSide)) ||
            h > static_cast<uint32_t>(std::min(limits.maxHeight, kMaxImageSide))) {
            error = path + ": " + TooLarge(w, h, limits);
            return File(nullptr, SDL_RWclose);
        }
    }
    if (SDL_RWseek(file.get(), 8, RW_SEEK_SET) != 8) {
        error = path + ": the file ends early";
        return File(nullptr, SDL_RWclose);
    }
    return file;
}

bool Read(const std::string& path, Want want, const ImageLimits& limits, Bitmap& image,
          std::string& error, const Bitmap::RowSink* sink = nullptr) {
    File file = Open(path, limits, error);
    if (!file) return false;
    Source source;
    source.file = file.get();
    png_uint_32 w = 0, h = 0;
    std::vector<Color32> row;
    if (!Decode(source, want, limits, w, h, image.pixels, row, sink)) {
        error = path + ": " + source.message;
        return false;
    }
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    return true;
}

// Whether IHDR's fields (after the size) describe an image libpng reads: a bit depth its colour
// type allows, the one compression and filter method, no or Adam7 interlacing.
bool HeaderReads(const png_byte* ihdr) {
    const int depth = ihdr[8], colour = ihdr[9];
    bool depthFits = false;
    switch (colour) {
        case 0:  // grey
            depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            break;
        case 3:  // palette
            depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
            break;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            depthFits = depth == 8 || depth == 16;
            break;
        default:
            break;
    }
    return depthFits && ihdr[10] == 0 && ihdr[11] == 0 && ihdr[12] <= 1;
}

// A chunk's type as a message names it: four ASCII letters, as every chunk type is.
std::string ChunkName(const png_byte* type) {
    for (int k = 0; k < 4; ++k)
        if (!((type[k] >= 'A' && type[k] <= 'Z') || (type[k] >= 'a' && type[k] <= 'z')))
            return "of an unreadable type";
    return std::string(reinterpret_cast<const char*>(type), 4);
}

// Walks the chunks after the signature: each whole with its CRC right, the header first and one
// that libpng reads, image data (after the palette an indexed image needs), the end chunk last.
// The reason it is not so, or empty. Reads no pixels: a fraction of decoding's cost.
std::string CheckChunks(SDL_RWops* file, uint32_t& width, uint32_t& height) {
    png_byte buffer[8192];
    bool data = false, needsPalette = false;
    for (int index = 0;; ++index) {
        png_byte head[8];
        if (SDL_RWread(file, head, 1, sizeof head) != sizeof head) return "the file ends early";
        const uint32_t length = png_get_uint_32(head);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        if (length > PNG_UINT_31_MAX)
            return "chunk " + ChunkName(head + 4) + " claims " + std::to_string(length) + " bytes";
        uLong crc = crc32(crc32(0L, nullptr, 0), head + 4, 4);
        png_byte ihdr[13] = {};
        for (uint32_t left = length; left > 0;) {
            const size_t n = std::min<size_t>(left, sizeof buffer);
            if (SDL_RWread(file, buffer, 1, n) != n) return "the file ends early";
            crc = crc32(crc, buffer, static_cast<uInt>(n));
            if (index == 0 && length == sizeof ihdr) std::memcpy(ihdr, buffer, sizeof ihdr);
            left -= static_cast<uint32_t>(n);
        }
        png_byte stored[4];
        if (SDL_RWread(file, stored, 1, sizeof stored) != sizeof stored)
            return "the file ends early";
        if (png_get_uint_32(stored) != static_cast<uint32_t>(crc))
            return "chunk " + ChunkName(head + 4) + " is damaged (its CRC does not match)";
        if (ChunkName(head + 4) != type) return "a chunk of an unreadable type";
        if (index == 0) {
            if (type != "IHDR" || length != sizeof ihdr) return "no image header";
            width = png_get_uint_32(ihdr), height = png_get_uint_32(ihdr + 4);
            // Open refused an image larger than the use from these same bytes.
            if (width == 0 || height == 0)
                return "an image of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels";
            if (!HeaderReads(ihdr)) return "an image header libpng does not read";
            needsPalette = ihdr[9] == 3;
        } else if (type == "IEND") {
            return data ? "" : "no image data";
        } else if (type == "IDAT") {
            if (needsPalette) return "no palette before the image data";
            data = true;
        } else if (type == "PLTE") {
            if (length == 0 || length % 3 != 0 || length > 3 * 256 || data)
                return "a palette libpng does not read";
            needsPalette = false;
        } else if (type == "IHDR") {
            return "a second image header";
        } else if ((head[4] & 0x20) == 0) {  // an upper-case first letter: critical
            return "an unknown critical chunk " + ChunkName(head + 4);
        }
    }
}

}  // namespace

bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error,
                   const ImageLimits& limits) {
    Bitmap image;
    if (!Read(path, Want::Pixels, limits, image, error)) return false;
    out = std::move(image);
    return true;
}

bool ReadImageRows(const std::string& path, const Bitmap::RowSink& row, std::string& error,
                   const ImageLimits& limits) {
    Bitmap image;
    return Read(path, Want::Rows, limits, image, error, &row);
}

struct ImageBandReader::Impl {
    std::string path;
    File file{nullptr, SDL_RWclose};
    Source source;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0, height = 0, next = 0;
    std::string error;

    ~Impl() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
    }
    bool Fail() {
        error = path + ": " + source.message;
        if (png) png_destroy_read_struct(&png, &info, nullptr);
        png = nullptr;
        return false;
    }
};

ImageBandReader::ImageBandReader(const std::string& path, const ImageLimits& limits)
    : impl_(std::make_unique<Impl>()) {
    Impl& r = *impl_;
    r.path = path;
    r.file = Open(path, limits, r.error);
    if (!r.file) return;
    r.source.file = r.file.get();
    int passes = 1;
    r.png = Begin(r.source, Want::Rows, limits, r.info, r.width, r.height, passes);
    if (!r.png) r.Fail();
}

ImageBandReader::~ImageBandReader() = default;

bool ImageBandReader::ok() const {
    return impl_->error.empty();
}

bool ImageBandReader::done() const {
    return ok() && impl_->next >= impl_->height;
}

const std::string& ImageBandReader::error() const {
    return impl_->error;
}

bool ImageBandReader::Read(Bitmap& into, int rows) {
    Impl& r = *impl_;
    if (!ok()) return false;
    if (r.next >= r.height) return true;
    if (r.next == 0) {
        Bitmap image;
        if (!Allocate(image.pixels, static_cast<size_t>(r.width) * r.height)) {
            std::snprintf(r.source.message, sizeof r.source.message, "out of memory");
            return r.Fail();
        }
        image.width = static_cast<int>(r.width);
        image.height = static_cast<int>(r.height);
        into = std::move(image);
    }
    if (into.width != static_cast<int>(r.width) || into.height != static_cast<int>(r.height) ||
        !into.complete()) {
        std::snprintf(r.source.message, sizeof r.source.message, "read into another image");
        return r.Fail();
    }
    const png_uint_32 to = std::min<png_uint_32>(r.height, r.next + std::max(rows, 1));
    if (!DecodeRows(r.png, into.pixels.data(), r.width, r.next, to, 1)) return r.Fail();
    r.next = to;
    if (r.next >= r.height) {
        if (!DecodeEnd(r.png)) return r.Fail();
        png_destroy_read_struct(&r.png, &r.info, nullptr);
        r.png = nullptr;
        r.file.reset();
    }
    return true;
}

bool CheckImageFile(const std::string& path, int& width, int& height, std::string& error,
                    const ImageLimits& limits) {
    File file = Open(path, limits, error);
    if (!file) return false;
    uint32_t w = 0, h = 0;
    const std::string problem = CheckChunks(file.get(), w, h);
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error,
                   const ImageLimits& limits) {
    Bitmap image;
    if (!Read(path, Want::Size, limits, image, error)) return false;
    width = image.width;
    height = image.height;
    return true;
}

}  // namespace sv
