// The PNG writer: compressed 8-bit RGBA files that libpng reads back to the same pixels, and
// failures that name the file and leave no half-written file behind.

#include "platform/render/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "support/temp_path.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

Bitmap Filled(int w, int h, Color32 (*pixel)(int x, int y)) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.at(x, y) = pixel(x, y);
    return b;
}

// Every byte different from its neighbours: nothing for deflate to find.
Color32 Noise(int x, int y) {
    uint32_t v = static_cast<uint32_t>(y * 7919 + x) * 2654435761u;
    v ^= v >> 15;
    v *= 2246822519u;
    v ^= v >> 13;
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Reads `path` with libpng as 8-bit RGBA; `depth` and `colorType` are the file's own.
bool ReadPng(const std::string& path, Bitmap& out, int& depth, int& colorType) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[26] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    depth = head[24], colorType = head[25];  // IHDR's fields
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out = Bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

TEST(PngTest, WritesCompressedRgbaThatReadsBackToTheSamePixels) {
    struct Case {
        const char* name;
        Bitmap image;
        uintmax_t maxBytes;
    };
    const Case cases[] = {
        {"flat, phone screen", Bitmap(540, 960, {20, 30, 90, 255}), 100 * 1024},
        {"gradient, half transparent",
         Filled(540, 960,
                [](int x, int y) {
                    return Color32{uint8_t(x), uint8_t(y), 200, 128};
                }),
         100 * 1024},
        // Incompressible: no bigger than raw, give or take the headers.
        {"noise", Filled(97, 61, Noise), 97 * 61 * 4 + 1024},
        {"one pixel", Bitmap(1, 1, {1, 2, 3, 4}), 1024},
        {"one column", Filled(1, 300, Noise), 300 * 5 + 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = test::TempPath("png_test.png");
        ASSERT_TRUE(WritePng(path, c.image));
        EXPECT_LT(fs::file_size(path), c.maxBytes);
        Bitmap back;
        int depth = 0, colorType = 0;
        ASSERT_TRUE(ReadPng(path, back, depth, colorType));
        EXPECT_EQ(depth, 8);
        EXPECT_EQ(colorType, PNG_COLOR_TYPE_RGBA);
        EXPECT_EQ(back.width, c.image.width);
        EXPECT_EQ(back.height, c.image.height);
        EXPECT_TRUE(back.pixels == c.image.pixels);
        fs::remove(path);
    }
}

// Files may grow to only `bytes` while it lives; a write past that fails (EFBIG) as a full disk
// would, rather than raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(PngTest, WriteFailuresNameTheFileAndLeaveNothingHalfWritten) {
    Log::Clear();
    const std::string path = test::TempPath("png_test_full.png");
    {
        std::ofstream(path) << "an older shot";  // replaced, then removed with the failure
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WritePng(path, Filled(300, 300, Noise)));
    }
    EXPECT_TRUE(Log::Contains("png: cannot write " + path + ": " + std::strerror(EFBIG)));
    EXPECT_FALSE(fs::exists(path));

    // A full disk: a device, which is reported but never removed. A small image fails only as
    // the file is closed, a large one while it is written.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const Bitmap& image : {Bitmap(2, 2), Filled(300, 300, Noise)}) {
        Log::Clear();
        EXPECT_FALSE(WritePng("/dev/full", image));
        EXPECT_TRUE(
            Log::Contains(std::string("png: cannot write /dev/full: ") + std::strerror(ENOSPC)));
        EXPECT_EQ(Log::Entries().size(), 1u);
        EXPECT_TRUE(fs::exists("/dev/full"));
    }
}

}  // namespace
}  // namespace sv
