// The PNG reader the game loads its baked sprites with: what the PNG writer packs comes back
// pixel for pixel, as do other layouts of PNG, and a file that cannot be read (any other format
// included, and an image larger than its use takes) says which and why, leaving the bitmap as
// it was.

#include "platform/io/image_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/png.h"
#include "support/png_chunks.h"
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

// A PNG of another layout than the writer's, written by libpng from 8-bit RGBA `b`: each
// layout comes back as straight RGBA (grey as r = g = b, no alpha as opaque, 16 bits rounded to
// 8, interlaced passes put together).
struct Layout {
    const char* name;
    int colorType, bitDepth, interlace;
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

bool WriteLayout(const std::string& path, const Bitmap& b, const Layout& l) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, b.width, b.height, l.bitDepth, l.colorType, l.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info), bytes = l.bitDepth / 8;
    std::vector<png_byte> rows(static_cast<size_t>(b.width) * b.height * channels * bytes);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < b.height; ++y) {
        png_bytep row = &rows[static_cast<size_t>(y) * b.width * channels * bytes];
        pointers.push_back(row);
        for (int x = 0; x < b.width; ++x) {
            const Color32 c = b.at(x, y);
            const uint8_t all[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < channels; ++k)
                for (int i = 0; i < bytes; ++i)
                    row[(x * channels + k) * bytes + i] = all[channels < 3 ? (k ? 3 : 0) : k];
        }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

class ImageFileLayoutTest : public ImageFileTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(ImageFileLayoutTest, ReadsAsStraightRgba) {
    const Layout& l = GetParam();
    Bitmap source = Sample();
    const bool grey = !(l.colorType & PNG_COLOR_MASK_COLOR);
    const bool alpha = (l.colorType & PNG_COLOR_MASK_ALPHA) != 0;
    Bitmap want = source;
    for (Color32& c : want.pixels) {
        if (grey) c.g = c.b = c.r;
        if (!alpha) c.a = 255;
    }
    ASSERT_TRUE(WriteLayout(Path("l.png"), source, l));
    Bitmap got;
    std::string error;
    ASSERT_TRUE(LoadImageFile(Path("l.png"), got, error)) << error;
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.pixels, want.pixels);
    int w = 0, h = 0;
    ASSERT_TRUE(CheckImageFile(Path("l.png"), w, h, error)) << error;
    EXPECT_EQ(w, want.width);
    EXPECT_EQ(h, want.height);
}

INSTANTIATE_TEST_SUITE_P(
    Png, ImageFileLayoutTest,
    ::testing::Values(Layout{"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
                      Layout{"rgba_interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7},
                      Layout{"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE},
                      Layout{"grey_alpha_16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, PNG_INTERLACE_NONE}),
    ::testing::PrintToStringParamName());

// A file's size reads from its header alone and its rows one at a time, all of them or an
// error (not an interlaced file's).
TEST_F(ImageFileTest, SizeAndRowsReadAsLoadingDoes) {
    const Bitmap want = Sample();
    ASSERT_TRUE(WritePng(Path("a.png"), want, PngPacking::Asset));
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(ReadImageSize(Path("a.png"), w, h, error)) << error;
    EXPECT_EQ(w, want.width);
    EXPECT_EQ(h, want.height);
    // The same file cut inside its image data: its header reads, the rest does not.
    std::ifstream in(Path("a.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(Path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() - 40);
    EXPECT_FALSE(ReadImageRows(
        Path("cut.png"), [](int, const Color32*) {}, error));
    EXPECT_NE(error.find("cut.png"), std::string::npos) << error;
    w = h = 0;
    EXPECT_TRUE(ReadImageSize(Path("cut.png"), w, h, error)) << error;  // the header alone
    EXPECT_EQ(w, want.width);
    EXPECT_EQ(h, want.height);

    // Row by row, as a renderer posing it reads it: every row once, in order.
    std::vector<Color32> rows;
    int expected = 0;
    ASSERT_TRUE(ReadImageRows(
        Path("a.png"),
        [&](int y, const Color32* row) {
            EXPECT_EQ(y, expected++);
            rows.insert(rows.end(), row, row + want.width);
        },
        error))
        << error;
    EXPECT_EQ(rows, want.pixels);
    ASSERT_TRUE(WriteLayout(Path("i.png"), want,
                            {"interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7}));
    EXPECT_FALSE(ReadImageRows(
        Path("i.png"), [](int, const Color32*) {}, error));
}

// A band of rows at a time, of any height, the image comes in as LoadImageFile reads it; a file
// cut inside its image data fails in the band that reaches the cut, naming the file; an
// interlaced one is refused at the start.
TEST_F(ImageFileTest, BandsReadAsLoadingDoes) {
    const Bitmap want = Sample();
    ASSERT_TRUE(WritePng(Path("a.png"), want, PngPacking::Asset));
    for (int rows : {1, 5, want.height, 1000}) {
        SCOPED_TRACE(rows);
        ImageBandReader reader(Path("a.png"));
        Bitmap got;
        int bands = 0;
        while (reader.ok() && !reader.done() && bands < 100) {
            ASSERT_TRUE(reader.Read(got, rows)) << reader.error();
            ++bands;
        }
        EXPECT_TRUE(reader.done());
        EXPECT_EQ(bands, (want.height + rows - 1) / rows);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.pixels, want.pixels);
        EXPECT_TRUE(reader.Read(got, rows));  // nothing left to read
    }
    std::ifstream in(Path("a.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(Path("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() - 40);
    ImageBandReader cut(Path("cut.png"));
    ASSERT_TRUE(cut.ok()) << cut.error();  // its header reads
    Bitmap got;
    bool read = true;
    for (int i = 0; i < want.height && read && !cut.done(); ++i)
        read = cut.Read(got, 1);
    EXPECT_FALSE(read);
    EXPECT_FALSE(cut.ok());
    EXPECT_NE(cut.error().find("cut.png"), std::string::npos) << cut.error();
    ASSERT_TRUE(WriteLayout(Path("i.png"), want,
                            {"interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7}));
    ImageBandReader interlaced(Path("i.png"));
    EXPECT_FALSE(interlaced.ok());
    EXPECT_NE(interlaced.error().find("interlaced"), std::string::npos) << interlaced.error();
}

// A PNG's signature and header claiming `w` x `h`, and no pixels at all.
void WriteHeaderOnly(const std::string& path, int w, int h) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

using test::WriteBytes;

// The smallest use the cases are read for: 64 px a side.
constexpr ImageLimits kSmall{64, 64, "a test sprite"};

struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;  // nothing: no file at all
    const char* reason;                                 // what the error ends with
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

class ImageFileBadTest : public ImageFileTest, public ::testing::WithParamInterface<BadFile> {};

// Each reader refuses the file in one line that names it and says why, before it allocates
// what the file claims; the bitmap is left as it was.
TEST_P(ImageFileBadTest, IsReportedByNameAndLeavesTheBitmapAlone) {
    const std::string path = Path("sprite.png");
    if (GetParam().make) GetParam().make(path);
    Bitmap kept(2, 2, {1, 2, 3, 4});
    std::string error;
    EXPECT_FALSE(LoadImageFile(path, kept, error, kSmall));
    EXPECT_EQ(error, path + ": " + GetParam().reason);
    EXPECT_EQ(kept.width, 2);
    EXPECT_EQ(kept.pixels[0], (Color32{1, 2, 3, 4}));
    int w = 0, h = 0;
    error.clear();
    EXPECT_FALSE(ReadImageSize(path, w, h, error, kSmall));
    EXPECT_EQ(error, path + ": " + GetParam().reason);
    error.clear();
    EXPECT_FALSE(ReadImageRows(
        path, [](int, const Color32*) {}, error, kSmall));
    EXPECT_EQ(error, path + ": " + GetParam().reason);
    error.clear();
    EXPECT_FALSE(CheckImageFile(path, w, h, error, kSmall));
    EXPECT_EQ(error, path + ": " + GetParam().reason);
    ImageBandReader bands(path, kSmall);
    EXPECT_FALSE(bands.ok() && bands.Read(kept, 64) && bands.done());
    EXPECT_EQ(bands.error(), path + ": " + GetParam().reason);
    EXPECT_EQ(kept.width, 2);
}

std::string Bmp(uint32_t w, uint32_t h) {  // a 54-byte header and no pixels
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M', b[14] = 40, b[26] = 1, b[28] = 32;
    for (int k = 0; k < 4; ++k) {
        b[18 + k] = static_cast<char>(w >> (8 * k));
        b[22 + k] = static_cast<char>(h >> (8 * k));
    }
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageFileBadTest,
    ::testing::Values(
        BadFile{"missing", nullptr, "No such file or directory"},
        BadFile{"empty", [](const std::string& p) { WriteBytes(p, ""); },
                "an empty file, not a PNG image"},
        BadFile{"not_an_image", [](const std::string& p) { WriteBytes(p, "just some text"); },
                "not a PNG image"},
        BadFile{"cut_short",
                [](const std::string& p) {
                    WriteBytes(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
                },
                "the file ends early"},
        // Other formats claiming images of gigabytes are refused by their first bytes.
        BadFile{"bmp_30000_squared", [](const std::string& p) { WriteBytes(p, Bmp(30000, 30000)); },
                "not a PNG image"},
        BadFile{"gif_65535_squared",
                [](const std::string& p) {
                    WriteBytes(p, std::string("GIF89a\xff\xff\xff\xff\xf7\0\0", 13) +
                                      std::string(22, '\0'));
                },
                "not a PNG image"},
        // A header larger than the use takes is refused before its pixels are looked for.
        BadFile{"larger_than_its_use",
                [](const std::string& p) { WriteHeaderOnly(p, 16384, 16384); },
                "16384x16384 pixels, more than a test sprite takes (64x64)"},
        BadFile{"one_side_too_long", [](const std::string& p) { WriteHeaderOnly(p, 8, 65); },
                "8x65 pixels, more than a test sprite takes (64x64)"},
        BadFile{"no_pixels", [](const std::string& p) { WriteHeaderOnly(p, 64, 64); },
                "the file ends early"},
        // Not a regular file: refused before a byte is read (a FIFO would block its open).
        BadFile{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                "not a regular file"},
        BadFile{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                "Is a directory"},
        BadFile{"device",
                [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                "not a regular file"},
        BadFile{"oversized",
                [](const std::string& p) {
                    WriteBytes(p, "");
                    std::filesystem::resize_file(p, kMaxImageFileBytes + 1);
                },
                "too large (67108865 bytes; the limit is 67108864)"}),
    ::testing::PrintToStringParamName());

// Damage inside a file that starts well: the check walks every chunk and refuses each in one
// line naming it, as decoding does (with its own words). Compressed data cut short with its CRC
// made to match is what the check lets through (no accident does that), and decoding refuses.
struct Damage {
    const char* name;
    std::function<std::string(std::vector<test::PngChunk>)>
        make;            // the file, from the whole one's chunks
    const char* reason;  // the check's; nullptr: it passes
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class ImageFileDamageTest : public ImageFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ImageFileDamageTest, IsRefusedByTheCheckAsByDecoding) {
    ASSERT_TRUE(WritePng(Path("a.png"), Sample(), PngPacking::Asset));
    std::vector<test::PngChunk> chunks = test::SplitPng(test::ReadBytes(Path("a.png")));
    ASSERT_TRUE(test::FindChunk(chunks, "IDAT"));
    WriteBytes(Path("a.png"), GetParam().make(chunks));
    int w = 0, h = 0;
    std::string error;
    if (GetParam().reason) {
        EXPECT_FALSE(CheckImageFile(Path("a.png"), w, h, error));
        EXPECT_EQ(error, Path("a.png") + ": " + GetParam().reason);
    } else {
        EXPECT_TRUE(CheckImageFile(Path("a.png"), w, h, error)) << error;
    }
    Bitmap got;
    error.clear();
    EXPECT_FALSE(LoadImageFile(Path("a.png"), got, error));
    EXPECT_EQ(error.rfind(Path("a.png") + ": ", 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(Chunks, ImageFileDamageTest,
                         ::testing::Values(Damage{"a_changed_byte",
                                                  [](auto c) {
                                                      test::FindChunk(c, "IDAT")->data[5] ^= 0x10;
                                                      return test::JoinPng(c);
                                                  },
                                                  "chunk IDAT is damaged (its CRC does not match)"},
                                           Damage{"cut_in_its_data",
                                                  [](auto c) {
                                                      const std::string whole = test::JoinPng(c);
                                                      return whole.substr(0, whole.size() - 30);
                                                  },
                                                  "the file ends early"},
                                           Damage{"no_end_chunk",
                                                  [](auto c) {
                                                      c.pop_back();
                                                      return test::JoinPng(c);
                                                  },
                                                  "the file ends early"},
                                           Damage{"no_image_data",
                                                  [](auto c) {
                                                      std::erase_if(c, [](auto& k) {
                                                          return k.type == "IDAT";
                                                      });
                                                      return test::JoinPng(c);
                                                  },
                                                  "no image data"},
                                           Damage{"an_unknown_critical_chunk",
                                                  [](auto c) {
                                                      test::PngChunk odd{"ABCD", "xy", 0};
                                                      odd.crc = odd.RightCrc();
                                                      c.insert(c.begin() + 1, odd);
                                                      return test::JoinPng(c);
                                                  },
                                                  "an unknown critical chunk ABCD"},
                                           Damage{"a_header_of_no_format",
                                                  [](auto c) {
                                                      c[0].data[8] = 3;  // three bits of RGBA
                                                      c[0].crc = c[0].RightCrc();
                                                      return test::JoinPng(c);
                                                  },
                                                  "an image header libpng does not read"},
                                           Damage{"data_cut_with_its_crc_made_to_match",
                                                  [](auto c) {
                                                      test::PngChunk& d =
                                                          *test::FindChunk(c, "IDAT");
                                                      d.data.resize(d.data.size() / 2);
                                                      d.crc = d.RightCrc();
                                                      return test::JoinPng(c);
                                                  },
                                                  nullptr}),
                         ::testing::PrintToStringParamName());

// A length past what a PNG allows (2^31 - 1) is refused from the chunk's head.
TEST_F(ImageFileTest, AChunkClaimingMoreThanAPngAllowsIsRefused) {
    ASSERT_TRUE(WritePng(Path("a.png"), Sample(), PngPacking::Asset));
    std::string bytes = test::ReadBytes(Path("a.png"));
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    bytes.replace(idat - 4, 4, test::Be32Bytes(0xFFFFFFF0u));
    WriteBytes(Path("a.png"), bytes);
    int w = 0, h = 0;
    std::string error;
    EXPECT_FALSE(CheckImageFile(Path("a.png"), w, h, error));
    EXPECT_EQ(error, Path("a.png") + ": chunk IDAT claims 4294967280 bytes");
}

}  // namespace
}  // namespace sv
