// The baked sprites and sounds: a sprite read from its baked file is the painted one, pixel for
// pixel and with its pivot; a missing, damaged or oversized file is reported in one line as it
// is loaded (whether its pixels are decoded then or when first wanted) and leaves the sprite to
// be painted (once); a folder that is not there is reported once.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/art/art.h"
#include "content/art/baked.h"
#include "content/art/build.h"
#include "platform/core/log.h"
#include "platform/render/png.h"
#include "support/png_chunks.h"
#include "support/temp_path.h"

namespace sv::art {
namespace {

namespace fs = std::filesystem;

class BakedSpritesTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::Clear(); }
    void TearDown() override { UseBakedSprites(""); }
    static int LinesStarting(const std::string& start) {
        int n = 0;
        for (const LogEntry& e : Log::Entries())
            n += e.text.rfind(start, 0) == 0;
        return n;
    }
    static bool AnyLineHas(const std::string& part) {
        for (const LogEntry& e : Log::Entries())
            if (e.text.find(part) != std::string::npos) return true;
        return false;
    }
    test::TempFolder folder_;
};

// Held, the pixels are in memory from the load on; on demand (every sprite of the game but the
// icon) only the size is, and the pixels are decoded from the file whenever they are wanted.
TEST_F(BakedSpritesTest, ABakedSpriteIsThePaintedOneWithItsPivot) {
    const Sprite painted = EngineFlame();  // painted: baked sprites are off in tests
    ASSERT_TRUE(WritePng((folder_.dir() / BakedSpriteFile("flame")).string(), *painted.image,
                         PngPacking::Asset));
    UseBakedSprites(folder_.dir().string());
    for (Pixels pixels : {Pixels::Held, Pixels::OnDemand, Pixels::Picture}) {
        SCOPED_TRACE(static_cast<int>(pixels));
        Sprite read;
        ASSERT_TRUE(detail::LoadBaked("flame", painted.pivot, read, pixels));
        EXPECT_EQ(read.image->width, painted.image->width);
        EXPECT_EQ(read.image->height, painted.image->height);
        EXPECT_EQ(read.image->pixels.capacity() != 0, pixels == Pixels::Held);
        Bitmap scratch;
        const Bitmap* got = read.image->Read(scratch);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->pixels, painted.image->pixels);
        EXPECT_EQ(read.pivot, painted.pivot);
        EXPECT_EQ(read.pixelsPerUnit, painted.pixelsPerUnit);
    }
    EXPECT_EQ(Log::Entries().size(), 0u);
}

// A sprite read on demand reads its file whenever its pixels are wanted, and a file gone since
// is reported once, not every time.
TEST_F(BakedSpritesTest, ASpriteReadOnDemandReadsItsFileWhenAskedAndReportsItGoneOnce) {
    const Sprite painted = EngineFlame();
    const fs::path file = folder_.dir() / BakedSpriteFile("flame");
    ASSERT_TRUE(WritePng(file.string(), *painted.image, PngPacking::Asset));
    UseBakedSprites(folder_.dir().string());
    Sprite read;
    ASSERT_TRUE(detail::LoadBaked("flame", painted.pivot, read, Pixels::OnDemand));
    const Bitmap& image = *read.image;
    for (int i = 0; i < 2; ++i) {
        Bitmap scratch;
        const Bitmap* pixels = image.Read(scratch);
        ASSERT_EQ(pixels, &scratch);
        EXPECT_EQ(pixels->pixels, painted.image->pixels);
    }

    fs::remove(file);
    for (int i = 0; i < 3; ++i) {
        Bitmap none;
        EXPECT_EQ(image.Read(none), nullptr);
    }
    EXPECT_EQ(LinesStarting("art: cannot read baked sprite"), 1);
    EXPECT_TRUE(AnyLineHas(file.string()));
}

// Damage to a file is found as it is loaded, decoded on demand or not: named in one line, and
// the sprite painted; nothing more is said when its pixels are wanted.
TEST_F(BakedSpritesTest, ADamagedFileIsNamedOnceAtLoadWhenItsPixelsComeLater) {
    const Sprite painted = EngineFlame();
    const fs::path file = folder_.dir() / BakedSpriteFile("flame");
    ASSERT_TRUE(WritePng(file.string(), *painted.image, PngPacking::Asset));
    const std::string whole = test::ReadBytes(file.string());
    std::vector<test::PngChunk> chunks = test::SplitPng(whole);
    test::FindChunk(chunks, "IDAT")->data[3] ^= 0x40;
    const std::pair<const char*, std::string> damages[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"a byte changed", test::JoinPng(chunks)},
    };
    UseBakedSprites(folder_.dir().string());
    for (const auto& [name, bytes] : damages) {
        SCOPED_TRACE(name);
        Log::Clear();
        test::WriteBytes(file.string(), bytes);
        const std::string key = std::string("flame") + name;
        fs::copy_file(file, folder_.dir() / BakedSpriteFile(key));
        Sprite read;
        EXPECT_FALSE(detail::LoadBaked(key, painted.pivot, read, Pixels::OnDemand,
                                       [] { return EngineFlame(); }));
        const Sprite cached = detail::CachedSprite(key, [] { return EngineFlame(); });
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached.image->pixels, painted.image->pixels);  // painted, held
        EXPECT_EQ(LinesStarting("art: cannot read baked sprite " +
                                (folder_.dir() / BakedSpriteFile(key)).string()),
                  2);  // once for each load above
    }
}

// A file that passed the check at load but no longer decodes when its pixels are wanted (it was
// changed since) is reported once and painted once; that painting is kept for every later read
// (the renderer asks again at each window size), stretched to the size the header gave where it
// differs, and the file is not read again.
TEST_F(BakedSpritesTest, AFileThatFailsWhenDecodedIsReportedOnceAndPaintedOnce) {
    Bitmap noise(60, 30);
    uint32_t seed = 12345;
    for (Color32& c : noise.pixels) {
        seed = seed * 1664525u + 1013904223u;
        c = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
             static_cast<uint8_t>(seed >> 8), 255};
    }
    const fs::path file = folder_.dir() / BakedSpriteFile("picture");
    ASSERT_TRUE(WritePng(file.string(), noise, PngPacking::Asset));
    UseBakedSprites(folder_.dir().string());
    int paints = 0;
    auto paint = [&paints] {
        ++paints;
        Sprite s;
        auto two = std::make_shared<Bitmap>(2, 1);
        two->at(0, 0) = {255, 0, 0, 255};
        two->at(1, 0) = {0, 0, 255, 255};
        s.image = two;
        return s;
    };
    Sprite read;
    ASSERT_TRUE(detail::LoadBaked("picture", {0.5f, 0.5f}, read, Pixels::Picture, paint));
    ASSERT_EQ(read.image->width, 60);
    fs::resize_file(file, fs::file_size(file) / 2);
    EXPECT_EQ(LinesStarting("art: cannot read baked sprite"), 0);
    int rows = 0;
    EXPECT_FALSE(read.image->rows([&rows](int, const Color32*) { ++rows; }));
    for (int i = 0; i < 3; ++i) {
        Bitmap scratch;
        const Bitmap* pixels = read.image->Read(scratch);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, 60);
        EXPECT_EQ(pixels->height, 30);
        EXPECT_EQ(pixels->at(29, 29), (Color32{255, 0, 0, 255}));
        EXPECT_EQ(pixels->at(30, 0), (Color32{0, 0, 255, 255}));
        const int before = rows;
        EXPECT_FALSE(read.image->rows([&rows](int, const Color32*) { ++rows; }));
        EXPECT_EQ(rows, before);  // the file is not read again
    }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(LinesStarting("art: cannot read baked sprite"), 1);
}

// A frame of an animation whose file fails when decoded takes its own frame of the painting.
TEST_F(BakedSpritesTest, AFrameThatFailsWhenDecodedIsPaintedAsThatFrame) {
    const std::vector<Sprite> frames = ExplosionFrames(0);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(
            WritePng((folder_.dir() / BakedSpriteFile("burst", static_cast<int>(i))).string(),
                     *frames[i].image, PngPacking::Asset));
    UseBakedSprites(folder_.dir().string());
    std::vector<Sprite> read;
    ASSERT_TRUE(detail::LoadBakedFrames("burst", static_cast<int>(frames.size()), read,
                                        [] { return ExplosionFrames(0); }));
    fs::remove(folder_.dir() / BakedSpriteFile("burst", 3));
    for (size_t i = 0; i < frames.size(); ++i) {
        Bitmap scratch;
        const Bitmap* pixels = read[i].image->Read(scratch);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->pixels, frames[i].image->pixels) << i;
    }
    EXPECT_EQ(LinesStarting("art: cannot read baked sprite"), 1);
}

// Each use takes images up to its own size, well beyond what the build bakes: a larger one is
// refused from its header in one line, and painted.
TEST_F(BakedSpritesTest, AnImageLargerThanItsUseTakesIsRefusedAndPainted) {
    struct Case {
        int w, h;
        Pixels pixels;
        const char* refused;  // nullptr: read
    };
    const Case cases[] = {
        {1024, 1, Pixels::Held, nullptr},
        {1025, 1, Pixels::Held, "1025x1 pixels, more than a sprite takes (1024x1024)"},
        {1024, 1024, Pixels::OnDemand, nullptr},
        {1, 1025, Pixels::OnDemand, "1x1025 pixels, more than a sprite takes (1024x1024)"},
        {1024, 2048, Pixels::Picture, nullptr},
        {1025, 1, Pixels::Picture, "1025x1 pixels, more than a background takes (1024x2048)"},
        {1, 2049, Pixels::Picture, "1x2049 pixels, more than a background takes (1024x2048)"},
    };
    UseBakedSprites(folder_.dir().string());
    for (const Case& c : cases) {
        const std::string key = "s" + std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(key);
        const fs::path file = folder_.dir() / BakedSpriteFile(key);
        ASSERT_TRUE(WritePng(file.string(), Bitmap(c.w, c.h), PngPacking::Asset));
        Log::Clear();
        Sprite read;
        EXPECT_EQ(detail::LoadBaked(key, {0.5f, 0.5f}, read, c.pixels), c.refused == nullptr);
        if (!c.refused) {
            EXPECT_EQ(read.image->width, c.w);
            EXPECT_EQ(Log::Entries().size(), 0u);
            continue;
        }
        ASSERT_EQ(Log::Entries().size(), 1u);
        EXPECT_EQ(Log::Entries()[0].text, "art: cannot read baked sprite " + file.string() + ": " +
                                              c.refused + "; painting it");
        const Sprite painted = detail::CachedSprite(
            key, [] { return detail::ToSprite(Canvas(3, 2)); }, {0.5f, 0.5f}, c.pixels);
        ASSERT_TRUE(painted);
        EXPECT_EQ(painted.image->width, 3);
    }
}

TEST_F(BakedSpritesTest, AnAnimationReadsOnlyWhenEveryFrameDoes) {
    const std::vector<Sprite> frames = ExplosionFrames(0);
    for (size_t i = 0; i + 1 < frames.size(); ++i)  // the last frame is missing
        ASSERT_TRUE(
            WritePng((folder_.dir() / BakedSpriteFile("burst", static_cast<int>(i))).string(),
                     *frames[i].image, PngPacking::Asset));
    UseBakedSprites(folder_.dir().string());
    std::vector<Sprite> read;
    EXPECT_FALSE(detail::LoadBakedFrames("burst", static_cast<int>(frames.size()), read));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(LinesStarting("art: cannot read baked sprite"), 1);
}

TEST_F(BakedSpritesTest, ADamagedFileIsReportedByNameAndPaintedInstead) {
    std::ofstream(folder_.dir() / BakedSpriteFile("broken")) << "not a picture";
    UseBakedSprites(folder_.dir().string());
    Sprite read;
    EXPECT_FALSE(detail::LoadBaked("broken", {0.5f, 0.5f}, read));
    EXPECT_FALSE(read);
    ASSERT_EQ(LinesStarting("art: cannot read baked sprite"), 1);
    EXPECT_TRUE(AnyLineHas((folder_.dir() / "broken.png").string()));
    // Through the cache: the painted sprite comes back.
    const Sprite painted =
        detail::CachedSprite("broken", [] { return detail::ToSprite(Canvas(3, 2)); });
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted.image->width, 3);
}

TEST_F(BakedSpritesTest, AMissingFolderIsReportedOnceForAllItsSprites) {
    UseBakedSprites((folder_.dir() / "nowhere").string());
    Sprite read;
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(detail::LoadBaked(key, {0.5f, 0.5f}, read));
    EXPECT_EQ(LinesStarting("art: no baked sprites in"), 1);
    EXPECT_EQ(LinesStarting("art: cannot read"), 0);
}

}  // namespace
}  // namespace sv::art
