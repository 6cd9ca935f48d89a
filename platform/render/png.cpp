#include "platform/render/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace sv {
namespace {

// zlib's default level: a screenshot of the game comes out at a twelfth of its raw size in
// about 90 ms, where level 9 takes seven times as long for 8% less.
constexpr int kCompressionLevel = 6;
constexpr int kBestCompressionLevel = 9;

static_assert(sizeof(Color32) == 4, "a Bitmap row is handed to libpng as RGBA bytes");

// The filters an asset is tried with, each a whole encoding: the one row filter for every row
// (none, sub, up, average, Paeth) or libpng's choice row by row. Which packs smallest depends
// on the art: flat panels pack best unfiltered, soft gradients (explosions, backgrounds) a
// third smaller with up or sub. The build pays for the tries; the game reads one file.
constexpr int kAssetFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                 PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP};

// Where the encoding goes and what went wrong; plain data, as it lives across libpng's longjmp.
struct Sink {
    std::vector<unsigned char>* bytes = nullptr;
    const char* path = nullptr;
    char message[128] = {};  // libpng's own error
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
    const auto* sink = static_cast<const Sink*>(png_get_error_ptr(png));
    Log::Warning(std::string("png: ") + sink->path + ": " + message);
}

// Encoded into memory: an asset keeps the smallest of its tries, and a write error is the
// file's own (errno says why, a full disk), which libpng's "Write Error" would not.
void WriteData(png_structp png, png_bytep data, size_t n) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) png_error(png, "out of memory");
}

void FlushData(png_structp) {}

void WriteRows(png_structp png, const Bitmap& bitmap) {
    for (int y = 0; y < bitmap.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&bitmap.at(0, y)));
}

// libpng reports an error by a longjmp back into this frame: it holds no C++ object with a
// destructor, and nothing it changes after setjmp is read after the jump.
bool Encode(Sink& sink, const Bitmap& bitmap, int level, int filters) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, WriteData, FlushData);
    png_set_compression_level(png, level);
    if (filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width),
                 static_cast<png_uint_32>(bitmap.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    WriteRows(png, bitmap);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The file's bytes for `packing`: a screenshot's one encoding, or an asset's smallest.
bool Pack(Sink& sink, const Bitmap& bitmap, PngPacking packing, std::vector<unsigned char>& out) {
    sink.bytes = &out;
    if (packing == PngPacking::Screenshot) return Encode(sink, bitmap, kCompressionLevel, -1);
    std::vector<unsigned char> trial;
    for (int filters : kAssetFilters) {
        trial.clear();
        sink.bytes = &trial;
        if (!Encode(sink, bitmap, kBestCompressionLevel, filters)) return false;
        if (out.empty() || trial.size() < out.size()) out.swap(trial);
    }
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Bitmap& bitmap, PngPacking packing) {
    const int w = bitmap.width, h = bitmap.height;
    if (w <= 0 || h <= 0 ||
        bitmap.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
        Log::Error("png: cannot write " + path + ": the image has no pixels of its size");
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("png: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    Sink sink;
    sink.path = path.c_str();
    std::vector<unsigned char> bytes;
    const bool packed = Pack(sink, bitmap, packing, bytes);
    int error = 0;
    if (packed && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) error = errno;
    // A full disk may show only now, as the last buffered bytes go out.
    if (std::fclose(f) != 0 && packed && !error) error = errno;
    const bool ok = packed && !error;
    if (ok) return true;
    // Only a file of our own: a device such as /dev/full is never removed.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    Log::Error("png: cannot write " + path + ": " + (error ? std::strerror(error) : sink.message));
    return false;
}

}  // namespace sv
