// The PNG reader the game loads its baked sprites with: what the PNG writer packs comes back
// pixel for pixel, and a file that cannot be read says which and why, leaving the bitmap as it
// was.

#include "platform/io/image_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/render/png.h"
#include "support/temp_path.h"

namespace sv {
namespace {

class ImageFileTest : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return folder_.Path(name); }
    test::TempFolder folder_;
};

// Every alpha from clear to opaque, over colours that a premultiplying reader would bend.
Bitmap Sample() {
    Bitmap b(37, 23);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.at(x, y) = {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11),
                          static_cast<uint8_t>(255 - x * 3), static_cast<uint8_t>((x * y) % 256)};
    return b;
}

TEST_F(ImageFileTest, WhatThePngWriterPacksReadsBackPixelForPixel) {
    const Bitmap want = Sample();
    for (PngPacking packing : {PngPacking::Asset, PngPacking::Screenshot}) {
        ASSERT_TRUE(WritePng(Path("a.png"), want, packing));
        Bitmap got;
        std::string error;
        ASSERT_TRUE(LoadImageFile(Path("a.png"), got, error)) << error;
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.pixels, want.pixels);
    }
}

struct BadFile {
    const char* name;
    const char* bytes;  // nullptr: no file at all
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

class ImageFileBadTest : public ImageFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ImageFileBadTest, IsReportedByNameAndLeavesTheBitmapAlone) {
    const std::string path = Path("sprite.png");
    if (GetParam().bytes) std::ofstream(path, std::ios::binary) << GetParam().bytes;
    Bitmap kept(2, 2, {1, 2, 3, 4});
    std::string error;
    EXPECT_FALSE(LoadImageFile(path, kept, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(kept.width, 2);
    EXPECT_EQ(kept.pixels[0], (Color32{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Files, ImageFileBadTest,
                         ::testing::Values(BadFile{"missing", nullptr}, BadFile{"empty", ""},
                                           BadFile{"not_an_image", "just some text"},
                                           BadFile{"cut_short", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
