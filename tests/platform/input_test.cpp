// The primary pointer: how reports become a frame's state.

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace sv {
namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Screen::SetSize(540, 960);
    }
    void TearDown() override {
        Input::Reset();
        Screen::SetSize(540, 960);
    }
};

struct FrameState {
    bool down, held, up;
};

void ExpectFrame(FrameState want) {
    Input::BeginFrame();
    EXPECT_EQ(Input::GetPointerDown(), want.down);
    EXPECT_EQ(Input::GetPointer(), want.held);
    EXPECT_EQ(Input::GetPointerUp(), want.up);
}

TEST_F(InputTest, ReportsBecomeOneFramesState) {
    Input::PointerDown(100, 200);
    ExpectFrame({true, true, false});
    // Window pixels (y down) turn into screen pixels (y up).
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 760}));
    ExpectFrame({false, true, false});
    Input::PointerMove(110, 190);
    Input::PointerUp();
    ExpectFrame({false, false, true});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{110, 770}));
    ExpectFrame({false, false, false});
}

TEST_F(InputTest, TapWithinOneFrameStillCountsAsHeld) {
    Input::PointerDown(5, 5);
    Input::PointerUp();
    ExpectFrame({true, true, true});
    ExpectFrame({false, false, false});
}

}  // namespace
}  // namespace sv
