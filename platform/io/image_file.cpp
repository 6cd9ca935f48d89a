#include "platform/io/image_file.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// Decodes a PNG's header and, unless only its size is wanted, its rows as 8-bit RGBA: into
// `pixels` (width x height, set first by the header), or a row at a time into `row` for `sink`.
// libpng reports an error by a longjmp back into this frame: it holds no C++ object with a
// destructor, and nothing it changes after setjmp is read after the jump.
bool Decode(Source& source, Want want, png_uint_32& width, png_uint_32& height,
            std::vector<Color32>& pixels, std::vector<Color32>& row, const Bitmap::RowSink* sink) {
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
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        png_error(png, "the image's size is out of range");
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
        pixels.resize(static_cast<size_t>(width) * height);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(&pixels[size_t{y} * width]), nullptr);
    } else {
        row.resize(width);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
            (*sink)(static_cast<int>(y), row.data());
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Any other format SDL_image knows, through a surface.
bool DecodeOther(SDL_RWops* file, const std::string& path, Bitmap& image, std::string& error) {
    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    Surface decoded(IMG_Load_RW(file, 0), SDL_FreeSurface);
    if (!decoded) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    image.width = decoded->w;
    image.height = decoded->h;
    image.pixels.resize(static_cast<size_t>(decoded->w) * decoded->h);
    // Bitmap keeps r, g, b, a bytes in that order, which SDL calls RGBA32 on every machine.
    if (SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels,
                          decoded->pitch, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                          decoded->w * static_cast<int>(sizeof(Color32))) != 0) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    return true;
}

bool Read(const std::string& path, Want want, Bitmap& image, std::string& error,
          const Bitmap::RowSink* sink = nullptr) {
    using File = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;
    File file(SDL_RWFromFile(path.c_str(), "rb"), SDL_RWclose);
    if (!file) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    png_byte signature[8] = {};
    const bool png = SDL_RWread(file.get(), signature, 1, sizeof signature) == sizeof signature &&
                     png_sig_cmp(signature, 0, sizeof signature) == 0;
    if (SDL_RWseek(file.get(), 0, RW_SEEK_SET) != 0) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    if (!png) {
        if (!DecodeOther(file.get(), path, image, error)) return false;
        if (sink)
            for (int y = 0; y < image.height; ++y)
                (*sink)(y, &image.at(0, y));
        return true;
    }
    Source source;
    source.file = file.get();
    png_uint_32 w = 0, h = 0;
    std::vector<Color32> row;
    if (!Decode(source, want, w, h, image.pixels, row, sink)) {
        error = path + ": " + source.message;
        return false;
    }
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    return true;
}

}  // namespace

bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error) {
    Bitmap image;
    if (!Read(path, Want::Pixels, image, error)) return false;
    out = std::move(image);
    return true;
}

bool ReadImageRows(const std::string& path, const Bitmap::RowSink& row, std::string& error) {
    Bitmap image;
    return Read(path, Want::Rows, image, error, &row);
}

bool ReadImageSize(const std::string& path, int& width, int& height, std::string& error) {
    Bitmap image;
    if (!Read(path, Want::Size, image, error)) return false;
    width = image.width;
    height = image.height;
    return true;
}

}  // namespace sv
