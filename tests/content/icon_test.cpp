// The window's icon: its size, a badge with rounded (transparent) corners, the fighter's light
// hull down its middle, and one build shared by every caller.

#include "content/art/icon.h"

#include <gtest/gtest.h>

namespace sv::art {
namespace {

TEST(WindowIcon, IsARoundedBadgeWithTheFighterUpItsMiddle) {
    const auto icon = WindowIcon();
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 128);
    ASSERT_EQ(icon->height, 128);
    ASSERT_EQ(icon->pixels.size(), 128u * 128u);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{127, 0}, std::pair{0, 127}, std::pair{127, 127},
                        std::pair{6, 6}})
        EXPECT_EQ(icon->at(x, y).a, 0) << "corner " << x << "," << y;
    EXPECT_EQ(icon->at(64, 4).a, 255) << "the badge's rim";
    EXPECT_EQ(icon->at(20, 64).a, 255) << "the badge";
    const Color32 hull = icon->at(64, 80);
    EXPECT_GT(hull.r + hull.g + hull.b, 3 * 200) << "a light hull";
    const Color32 sky = icon->at(14, 64);
    EXPECT_LT(sky.r + sky.g + sky.b, 3 * 80) << "on a dark sky";
}

TEST(WindowIcon, IsBuiltOnce) {
    EXPECT_EQ(WindowIcon().get(), WindowIcon().get());
}

}  // namespace
}  // namespace sv::art
