// The scrolling background: speed steps, the run flag and the reset at the bottom.

#include "game/fixture.h"

namespace sv::test {
namespace {

using BgMoveTest = GameFixture;

TEST_F(BgMoveTest, PiecesScrollDownAtTheSpeed) {
    MainScene& s = Play();
    float y1 = s.bg1->transform().position().y, y2 = s.bg2->transform().position().y;
    Seconds(2);
    EXPECT_NEAR(s.bg1->transform().position().y, y1 - 2, 0.02f);
    EXPECT_NEAR(s.bg2->transform().position().y, y2 - 2, 0.02f);
}

TEST_F(BgMoveTest, SpeedGrowsAfterEachIntervalStrictlyPassedEvenWhenStopped) {
    MainScene& s = Play();
    s.bg->bgTimed = 1;
    // The flag holds the pieces but not the clock: 3.2 s is 192 frames, which pass the 1 s
    // interval three times, so the speed goes from 1 to 1.3 while bg1 keeps its place.
    s.bg->isRun = false;
    Vec3 p = s.bg1->transform().position();
    Seconds(3.2f);
    EXPECT_NEAR(s.bg->moveSpeed, 1.3f, 1e-5f);
    EXPECT_EQ(s.bg1->transform().position(), p) << "a stopped background stands still";
}

TEST_F(BgMoveTest, PieceAtExactlyTheBottomJumpsToTheTop) {
    MainScene& s = Play();
    s.bg->moveSpeed = 0;
    s.bg->bgTimed = 1000;
    // The x and z offsets show that the jump sets the whole position, not y alone; bg2 stands 0.01
    // above the -14.5 limit and stays.
    s.bg1->transform().setPosition({0.3f, -14.5f, 2});
    s.bg2->transform().setPosition({0, -14.49f, 0});
    Frame();
    EXPECT_EQ(s.bg1->transform().position(), Vec3(0, 23.4f, 0));
    EXPECT_FLOAT_EQ(s.bg2->transform().position().y, -14.49f);
}

TEST_F(BgMoveTest, PiecePastTheBottomIsPlacedExactly) {
    MainScene& s = Play();
    s.bg->moveSpeed = 60;  // one unit per frame
    // One frame takes it to -15, half a unit past the limit; the overshoot is not carried into the
    // new height.
    s.bg2->transform().setPosition({0, -14.0f, 0});
    Frame();
    EXPECT_EQ(s.bg2->transform().position(), Vec3(0, 23.4f, 0));
}

}  // namespace
}  // namespace sv::test
