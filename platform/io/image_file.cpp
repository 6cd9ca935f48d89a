#include "platform/io/image_file.h"

#include <SDL.h>
#include <png.h>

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

// Decodes a PNG's header and, unless only its size is wanted, its rows as 8-bit RGBA: into
// `pixels` (width x height, set first by the header), or a row at a time into `row` for `sink`.
// libpng reports an error by a longjmp back into this frame: it holds no C++ object with a
// destructor, and nothing it changes after setjmp is read after the jump.
bool Decode(Source& source, Want want, const ImageLimits& limits, png_uint_32& width,
            png_uint_32& height, std::vector<Color32>& pixels, std::vector<Color32>& row,
            const Bitmap::RowSink* sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.message, sizeof source.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadData);
    png_set_sig_bytes(png, 8);  // read by the caller
    png_set_user_limits(png, static_cast<png_uint_32>(std::min(limits.maxWidth, kMaxImageSide)),
                        static_cast<png_uint_32>(std::min(limits.maxHeight, kMaxImageSide)));
    // Text, colour profiles and the like are not read at all: a few bytes of one can inflate
    // to megabytes, and none of them changes the pixels as they are read here.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (width > static_cast<png_uint_32>(std::min(limits.maxWidth, kMaxImageSide)) ||
        height > static_cast<png_uint_32>(std::min(limits.maxHeight, kMaxImageSide))) {
        std::snprintf(source.message, sizeof source.message, "%s",
                      TooLarge(width, height, limits).c_str());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (want == Want::Size) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Whatever the file holds, the rows come out as straight-alpha RGBA bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    if (want == Want::Rows && passes > 1)
        png_error(png, "an interlaced image cannot be read a row at a time");
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * sizeof(Color32))
        png_error(png, "the rows do not come out as RGBA");
    if (want == Want::Pixels) {
        if (!Allocate(pixels, static_cast<size_t>(width) * height)) png_error(png, "out of memory");
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(&pixels[size_t{y} * width]), nullptr);
    } else {
        if (!Allocate(row, width)) png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
            (*sink)(static_cast<int>(y), row.data());
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool Read(const std::string& path, Want want, const ImageLimits& limits, Bitmap& image,
          std::string& error, const Bitmap::RowSink* sink = nullptr) {
    std::string problem;
    using File = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;
    File file(Assets::OpenFile(path, kMaxImageFileBytes, problem), SDL_RWclose);
    if (!file) {
        error = path + ": " + problem;
        return false;
    }
    // The signature, and the header's start: its size is checked against the use before
    // libpng reads on (it reads every chunk up to the pixels before it gives the size).
    png_byte head[24] = {};
    const size_t got = SDL_RWread(file.get(), head, 1, sizeof head);
    if (got < 8 || png_sig_cmp(head, 0, 8) != 0) {
        error = path + (got == 0 ? ": an empty file, not a PNG image" : ": not a PNG image");
        return false;
    }
    if (got == sizeof head && std::memcmp(head + 12, "IHDR", 4) == 0) {
        const uint32_t w = png_get_uint_32(head + 16), h = png_get_uint_32(head + 20);
        if (w > static_cast<uint32_t>(std::min(limits.maxWidth, kMaxImageSide)) ||
            h > static_cast<uint32_t>(std::min(limits.maxHeight, kMaxImageSide))) {
            error = path + ": " + TooLarge(w, h, limits);
            return false;
        }
    }
    if (SDL_RWseek(file.get(), 8, RW_SEEK_SET) != 8) {
        error = path + ": the file ends early";
        return false;
    }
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

bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error,
                   const ImageLimits& limits) {
    Bitmap image;
    if (!Read(path, Want::Size, limits, image, error)) return false;
    width = image.width;
    height = image.height;
    return true;
}

}  // namespace sv
