// The app icon: square at every size, a tile with soft rounded corners that a launcher can
// show as it is, the emblem in the middle, and the same pixels for the same size.

#include "content/art/app_icon.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "content/art/art.h"

namespace sv::art {
namespace {

float Luma(const Color32& c) {
    return (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b) / 255.0f;
}

class AppIconSizes : public testing::TestWithParam<int> {};

TEST_P(AppIconSizes, IsASquareTileWithRoundedCornersAndTheEmblemInTheMiddle) {
    const int n = GetParam();
    const Sprite icon = AppIcon(n);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon.image->width, n);
    ASSERT_EQ(icon.image->height, n);
    const Bitmap& b = *icon.image;
    // Corners are cut away; the edge midpoints and the middle are covered.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
        EXPECT_EQ(b.at(x, y).a, 0) << "corner " << x << "," << y;
    EXPECT_EQ(b.at(n / 2, n / 2).a, 255);
    EXPECT_EQ(b.at(n / 2, n / 10).a, 255);
    // The emblem's bright hull stands out from the dark sky beside it.
    EXPECT_GT(Luma(b.at(n / 2, n / 2)), Luma(b.at(n / 10 + 1, n / 2)) + 0.3f);
    // Anti-aliased, not stair-stepped: the rounded corners have partial cover.
    int partial = 0;
    for (const Color32& c : b.pixels)
        partial += c.a > 0 && c.a < 255;
    EXPECT_GT(partial, n / 2);
    EXPECT_EQ(AppIcon(n).image, icon.image);  // built once per size
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppIconSizes, testing::Values(16, 48, 256, 1024));

TEST(AppIcon, SizesOutsideTheRangeAreRefusedByName) {
    for (int bad : {0, kMinAppIconSize - 1, kMaxAppIconSize + 1}) {
        try {
            AppIcon(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()),
                      "art: AppIcon(" + std::to_string(bad) + ") is out of range 16-1024");
        }
    }
}

}  // namespace
}  // namespace sv::art
