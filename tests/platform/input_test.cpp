// The primary pointer: how reports become a frame's state, how SDL's mouse and touch events
// become reports (scaling to drawable pixels, ignoring synthesised and extra pointers), and how
// an overlay above the game captures the presses that start on it. Keys and game controllers:
// named buttons, back and submit, the steering axis, a pad plugged in and out.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/window_loop.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace sv {
namespace {

// Input and Screen are used through static calls, so whatever one test reports or resizes is still
// there for the next. The fixture therefore resets both before and after a test. The 540 x 960
// screen is the base for the expected positions: a window y of 200 becomes 960 - 200 = 760.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Screen::SetSize(540, 960);
    }
    void TearDown() override {
        Input::Reset();
        // SetUp does not touch the design size, so this is the line that undoes the letterboxed
        // view a test may have set. Without it a later test would have its pointer positions
        // measured from that view instead of the window.
        Screen::SetDesignSize(0, 0);
        Screen::SetSize(540, 960);
    }
};

struct FrameState {
    bool down, held, up;
};

// Begins a new frame before it looks, so a call takes in the reports made since the previous call.
// Two calls in a row check two frames, the second with no new reports, which is how the tests see
// that a down or up flag lasts one frame. Calling Input::BeginFrame just before this would use up
// the flags.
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
    // The move and the release fall in the same frame. The up frame must still show the last
    // reported place: x 110, y 960 - 190 = 770.
    Input::PointerMove(110, 190);
    Input::PointerUp();
    ExpectFrame({false, false, true});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{110, 770}));
    ExpectFrame({false, false, false});
}

TEST_F(InputTest, PointerMapsIntoTheLetterboxedViewAsTheFrameLaysItOut) {
    Screen::SetDesignSize(720, 1280);
    // The 720 x 1280 design scales by 720 / 1280 = 0.5625 to fit the height, which makes the view
    // 405 pixels wide and leaves bars of about 437 on either side. Positions count from the view's
    // left edge, so window x 437 reads as 0 and window x 20 as 20 - 437 = -417. They are not
    // clamped to the view.
    Screen::SetSize(1280, 720);  // the view: window x 437..842
    Input::PointerDown(437, 720);
    ExpectFrame({true, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{0, 0})) << "the view's bottom-left corner";
    Input::PointerMove(20, 360);
    ExpectFrame({false, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{-417, 360})) << "a bar lies outside the view";
    // Reports before a resize in the same frame map by the view the frame shows.
    Input::PointerMove(540, 480);
    // The new window has the same 9:16 shape as the design, so the view fills it and the left
    // offset drops to 0. The earlier report then reads as (540, 960 - 480). Mapped at the time of
    // the report, by the old view, it would have been (540 - 437, 720 - 480) = (103, 240).
    Screen::SetSize(540, 960);
    ExpectFrame({false, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{540, 480}));
}

// The pointer is already up again when the frame begins, yet held must be true together with both
// edges. Code that polls the held state once a frame would otherwise miss a quick tap.
TEST_F(InputTest, TapWithinOneFrameStillCountsAsHeld) {
    Input::PointerDown(5, 5);
    Input::PointerUp();
    ExpectFrame({true, true, true});
    ExpectFrame({false, false, false});
}

// SDL_Event is a union, so the member filled in has to match the type: motion for SDL_MOUSEMOTION,
// button for the press and release types. The button argument is dropped for a motion. Coordinates
// are whole window pixels, so fractions are cut off. Passing SDL_TOUCH_MOUSEID as `which` marks an
// event SDL made up from a touch.
SDL_Event Mouse(uint32_t type, float x, float y, uint8_t button = SDL_BUTTON_LEFT,
                uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        e.motion.which = which;
    } else {
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// SDL reports a touch as a fraction of the window, 0 to 1 with y down, not in pixels. The expected
// positions therefore come from the drawable size, where mouse positions come from the window
// scale.
SDL_Event Finger(uint32_t type, int64_t id, float nx, float ny) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// A high-DPI window: 270 x 480 window pixels over a 540 x 960 drawable.
class PointerEventsTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // Both calls are needed. The scale, 540 / 270 = 2, turns mouse coordinates into drawable
        // pixels, and the drawable size turns touch fractions into the same pixels.
        events.SetScale(2, 2);
        events.SetDrawableSize(540, 960);
    }
    PointerEvents events;
};

TEST_F(PointerEventsTest, MouseLeftButtonInDrawablePixels) {
    // Scaled first and flipped after: x is 10 * 2 = 20 and y is 960 - 20 * 2 = 920.
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ExpectFrame({true, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{20, 920}));
    events.Handle(Mouse(SDL_MOUSEMOTION, 100, 240));
    ExpectFrame({false, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{200, 480}));
    // The release carries its own position, one window pixel to the right of the last motion. The
    // pointer has to follow it without a motion event in between, hence 101 * 2 = 202.
    events.Handle(Mouse(SDL_MOUSEBUTTONUP, 101, 240));
    ExpectFrame({false, false, true});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{202, 480}));
}

TEST_F(PointerEventsTest, IgnoredMouseEvents) {
    struct Case {
        const char* name;
        SDL_Event event;
    };
    const Case cases[] = {
        {"right button", Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)},
        {"middle button", Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE)},
        {"synthesised from a touch",
         Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
        {"release without a press", Mouse(SDL_MOUSEBUTTONUP, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handle returns true although nothing changes: the result tells the caller that this was
        // a pointer event, not that it had an effect. The key event at the end of the test is the
        // contrast and returns false.
        EXPECT_TRUE(events.Handle(c.event));
        ExpectFrame({false, false, false});
    }
    Input::BeginFrame();
    const Vec2 before = Input::pointerPosition();
    // Had this motion been taken, the position would have become (100, 860), so comparing with the
    // earlier position is enough to show that it was dropped.
    EXPECT_TRUE(events.Handle(Mouse(SDL_MOUSEMOTION, 50, 50, 0, SDL_TOUCH_MOUSEID)));
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), before);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(events.Handle(key));
}

// The finger that pressed first, id 7 here, owns the pointer until it lifts. Events from another
// id or from the mouse must leave the state alone in the meantime, even a press or a release.
TEST_F(PointerEventsTest, FirstFingerIsThePointerAndOthersAreIgnored) {
    events.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    ExpectFrame({true, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{270, 720}));

    // A second finger, and a mouse, neither press, move nor lift the pointer.
    events.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    events.Handle(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    events.Handle(Mouse(SDL_MOUSEMOTION, 1, 1));
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1));
    events.Handle(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    ExpectFrame({false, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{270, 720}));

    // The touch fraction (0, 1) is the bottom-left corner because y runs down, so it reads as (0,
    // 0) on the screen. Finger 9 later lands on (1, 0), the opposite corner, which reads as (540,
    // 960).
    events.Handle(Finger(SDL_FINGERMOTION, 7, 0.0f, 1.0f));
    events.Handle(Finger(SDL_FINGERUP, 7, 0.0f, 1.0f));
    ExpectFrame({false, false, true});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{0, 0}));

    // Once lifted, a new finger takes over.
    events.Handle(Finger(SDL_FINGERDOWN, 9, 1.0f, 0.0f));
    ExpectFrame({true, true, false});
    EXPECT_EQ(Input::pointerPosition(), (Vec2{540, 960}));
}

TEST_F(PointerEventsTest, ReleaseLiftsWhicheverPointerIsHeld) {
    // Both presses go through the same PointerEvents object. The finger can press in the second
    // round because Release made it forget the mouse press of the first; otherwise the finger
    // would be ignored as an extra pointer.
    for (SDL_Event press : {Mouse(SDL_MOUSEBUTTONDOWN, 1, 1), Finger(SDL_FINGERDOWN, 3, 0, 0)}) {
        events.Handle(press);
        ExpectFrame({true, true, false});
        events.Release();
        ExpectFrame({false, false, true});
        EXPECT_FALSE(events.held());
    }
    // With nothing held, Release must not report an up edge, so callers need not check held()
    // first.
    events.Release();
    ExpectFrame({false, false, false});
}

TEST_F(PointerEventsTest, ALiftedFingerHoversNothingWhileTheMouseKeepsItsHover) {
    struct Case {
        const char* name;
        SDL_Event press, release;
        Vec2 afterwards;
    };
    const Case cases[] = {
        {"finger", Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f),
         Input::kAway},
        {"mouse",
         Mouse(SDL_MOUSEBUTTONDOWN, 135, 240),
         Mouse(SDL_MOUSEBUTTONUP, 135, 240),
         {270, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the position left by the previous case. The PointerEvents object is not replaced,
        // so a case has to end with its own release before the next one can press.
        Input::Reset();
        events.Handle(c.press);
        ExpectFrame({true, true, false});
        events.Handle(c.release);
        ExpectFrame({false, false, true});
        EXPECT_EQ(Input::pointerPosition(), (Vec2{270, 480})) << "released where it lifted";
        ExpectFrame({false, false, false});
        // The finger's position changes to kAway one frame after the up frame, not in it. Code
        // that asks what lies under the pointer when it is released still gets the place where the
        // finger lifted.
        EXPECT_EQ(Input::pointerPosition(), c.afterwards);
    }
    // A mouse moving in again hovers again.
    events.Handle(Mouse(SDL_MOUSEMOTION, 10, 10));
    Input::BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), (Vec2{20, 940}));
}

// --- keys and game controllers ---

TEST_F(InputTest, NamedButtonsAreHeldAndGoDownOncePerPress) {
    // One frame of a case: `report` runs first, then the frame begins, and then the two flags are
    // compared with what the getters return.
    struct Step {
        std::function<void()> report;
        bool held, down;
    };
    // The getters are stored as functions so that keys and pad buttons can go through one loop.
    // The last case reports a key but reads a pad button, which shows that the two sets of names
    // are kept apart.
    struct Case {
        const char* name;
        std::function<bool()> held, down;
        std::vector<Step> steps;
    };
    const auto key = [](const char* n) {
        return std::pair{std::function<bool()>([n] { return Input::GetKey(n); }),
                         std::function<bool()>([n] { return Input::GetKeyDown(n); })};
    };
    const auto pad = [](const char* n) {
        return std::pair{std::function<bool()>([n] { return Input::GetPadButton(n); }),
                         std::function<bool()>([n] { return Input::GetPadButtonDown(n); })};
    };
    const auto [keyHeld, keyDown] = key("Left");
    const auto [padHeld, padDown] = pad("a");
    const Case cases[] = {
        {"key held over frames",
         keyHeld,
         keyDown,
         {{[] { Input::KeyDown("Left"); }, true, true},
          {[] {}, true, false},
          {[] { Input::KeyDown("Left"); }, true, false},  // no second press while held
          {[] { Input::KeyUp("Left"); }, false, false}}},
        {"key tapped within a frame",
         keyHeld,
         keyDown,
         {{[] {
               // Both reports land before the frame begins. As with a pointer tap, the key counts
               // as held and gone down for that one frame, and the next frame shows neither.
               Input::KeyDown("Left");
               Input::KeyUp("Left");
           },
           true, true},
          {[] {}, false, false}}},
        {"pad button",
         padHeld,
         padDown,
         {{[] { Input::PadButtonDown("a"); }, true, true},
          {[] { Input::PadButtonUp("a"); }, false, false}}},
        {"a key and a pad button of one name are two things",
         padHeld,
         padDown,
         {{[] { Input::KeyDown("a"); }, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the names "Left" and "a", so a button still held from one case would
        // swallow the press edge of the next.
        Input::Reset();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            c.steps[i].report();
            Input::BeginFrame();
            EXPECT_EQ(c.held(), c.steps[i].held);
            EXPECT_EQ(c.down(), c.steps[i].down);
        }
    }
}

TEST_F(InputTest, BackAndSubmitComeFromTheirKeysAndButtons) {
    struct Case {
        const char* name;
        // Decides whether the name is reported as a key or as a pad button. It matters because
        // names are matched within their own set: pad button "a" submits, while key "A" does
        // nothing.
        bool isKey;
        bool back, submit;
    };
    const Case cases[] = {
        {"Escape", true, true, false}, {"AC Back", true, true, false},
        {"b", false, true, false},     {"back", false, true, false},
        {"a", false, false, true},     {"Return", true, false, true},
        {"A", true, false, false},     {"Backspace", true, false, false},
        {"x", false, false, false},    {"start", false, false, false},
        {"Space", true, false, true},  {"Keypad Enter", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        c.isKey ? Input::KeyDown(c.name) : Input::PadButtonDown(c.name);
        Input::BeginFrame();
        EXPECT_EQ(Input::GetBackDown(), c.back);
        EXPECT_EQ(Input::GetSubmitDown(), c.submit);
        Input::BeginFrame();  // held on: it went down once
        EXPECT_FALSE(Input::GetBackDown());
        EXPECT_FALSE(Input::GetSubmitDown());
    }
}

TEST_F(InputTest, FocusStepsComeFromArrowsTheDpadAndTab) {
    using Step = Input::NavStep;
    struct Case {
        const char* name;
        // The order matters in two cases. Shift goes down before Tab, so that Tab is seen with
        // Shift held. Right goes down before Up and yet Up is expected, so the earlier press does
        // not win.
        std::vector<const char*> keys, padButtons;  // pressed in this order
        Step expected;
    };
    const Case cases[] = {
        {"Up", {"Up"}, {}, Step::Up},
        {"Down", {"Down"}, {}, Step::Down},
        {"Left", {"Left"}, {}, Step::Left},
        {"Right", {"Right"}, {}, Step::Right},
        {"dpup", {}, {"dpup"}, Step::Up},
        {"dpleft", {}, {"dpleft"}, Step::Left},
        {"dpright", {}, {"dpright"}, Step::Right},
        {"dpdown", {}, {"dpdown"}, Step::Down},
        {"Tab", {"Tab"}, {}, Step::Next},
        {"Shift+Tab", {"Left Shift", "Tab"}, {}, Step::Previous},
        {"right Shift+Tab", {"Right Shift", "Tab"}, {}, Step::Previous},
        {"WASD steer, they do not step", {"W", "A", "S", "D"}, {}, Step::None},
        {"Shift alone", {"Left Shift"}, {}, Step::None},
        {"two at once: the first in order wins", {"Right", "Up"}, {}, Step::Up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        for (const char* k : c.keys)
            Input::KeyDown(k);
        for (const char* b : c.padButtons)
            Input::PadButtonDown(b);
        Input::BeginFrame();
        EXPECT_EQ(Input::GetNavigateDown(), c.expected);
        Input::BeginFrame();  // held on: one step, not one a frame
        EXPECT_EQ(Input::GetNavigateDown(), Step::None);
    }
}

// One row of the steering table. The name becomes part of the test's name, where gtest allows
// letters, digits and underscores but no spaces or duplicates. That is why these names are run
// together, unlike the free text other tables put in SCOPED_TRACE.
struct AxisCase {
    const char* name;
    std::vector<const char*> keys, padButtons;
    Vec2 stick;  // y down, as SDL reports it
    float deadZone;
    Vec2 expected;  // y up
    // PrintToStringParamName builds the test name from what gtest prints for the parameter, and
    // this overload makes that the row's name. Without it gtest would print the struct's raw
    // bytes.
    friend void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }
};

class SteeringAxisTest : public InputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(SteeringAxisTest, KeysPadsAndStickMakeOneDirection) {
    const AxisCase& c = GetParam();
    for (const char* k : c.keys)
        Input::KeyDown(k);
    for (const char* b : c.padButtons)
        Input::PadButtonDown(b);
    // The stick is passed on with y down and the flip is left to SteeringAxis: a stick of (0, 1)
    // is expected back as (0, -1).
    Input::PadStick(c.stick.x, c.stick.y);
    Input::BeginFrame();
    const Vec2 axis = Input::SteeringAxis(c.deadZone);
    // Compared with a tolerance because the diagonal and dead zone cases go through square roots
    // and divisions that need not come out exact in a float.
    EXPECT_NEAR(axis.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(axis.y, c.expected.y, 1e-5f);
}

// One component of a diagonal of length 1, about 0.7071. Left and W together give (-0.7071,
// 0.7071) and not (-1, 1), so steering diagonally is no faster than steering straight.
const float kHalfRoot2 = std::sqrt(0.5f);

// Past the dead zone the stick is rescaled to start from zero: (0.6 - 0.2) / (1 - 0.2) = 0.5. A
// stick of (0.15, -0.1) has length 0.18, inside 0.2, and counts as nothing. Right together with a
// full stick would add up to 2 and is cut to 1. Shift halves the result, for keys and stick alike.
INSTANTIATE_TEST_SUITE_P(
    Table, SteeringAxisTest,
    ::testing::Values(
        AxisCase{"Nothing", {}, {}, {}, 0.2f, {0, 0}},
        AxisCase{"ArrowsAndWasd", {"Left", "W"}, {}, {}, 0.2f, {-kHalfRoot2, kHalfRoot2}},
        AxisCase{"OppositesCancel", {"A", "Right"}, {}, {}, 0.2f, {0, 0}},
        AxisCase{"EitherShiftHalves", {"S", "Right Shift"}, {}, {}, 0.2f, {0, -0.5f}},
        AxisCase{"NamesAreExact", {"left", "Keypad 4"}, {}, {}, 0.2f, {0, 0}},
        AxisCase{"Dpad", {}, {"dpup", "dpright"}, {}, 0.2f, {kHalfRoot2, kHalfRoot2}},
        AxisCase{"StickYIsDown", {}, {}, {0, 1}, 0, {0, -1}},
        AxisCase{"StickInsideTheDeadZone", {}, {}, {0.15f, -0.1f}, 0.2f, {0, 0}},
        AxisCase{"StickPastTheDeadZoneStartsFromZero", {}, {}, {0.6f, 0}, 0.2f, {0.5f, 0}},
        AxisCase{"StickBeyondItsRangeIsClamped", {}, {}, {5, 0}, 0.2f, {1, 0}},
        AxisCase{"StickAndKeysNeverPastFull", {"Right"}, {}, {1, 0}, 0.2f, {1, 0}},
        AxisCase{"ShiftHalvesTheStick", {"Left Shift"}, {}, {-1, 0}, 0.2f, {-0.5f, 0}}),
    ::testing::PrintToStringParamName());

// A virtual controller plugged in while the game runs, as SDL announces a real one.
TEST_F(InputTest, HotPluggedPadReportsButtonsAndStickAndReleasesThemWhenUnplugged) {
    // Must come before SDL starts. The dummy driver needs no display, and the final 0 keeps a
    // driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    // Shuts the subsystem down on whichever path leaves the test, including the early returns
    // inside GTEST_SKIP and ASSERT. It is declared before `pads` so that it is destroyed after it,
    // while SDL is still running for whatever PadEvents has open.
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    } quit;
    PadEvents pads;
    // Virtual button and axis values take effect when SDL next updates its controllers, so the
    // update has to come before the queue is drained. Changes made without a following pump()
    // would not reach Input.
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            pads.Handle(e);
    };
    pump();
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    pump();
    ASSERT_EQ(pads.connected(), 1u);
    // SDL finds a joystick by instance id once it has been opened. The test does not open it
    // itself, so a non-null result also shows that PadEvents opened the pad when it was announced.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // 32767 is the largest value an axis can report. The tolerance of 1e-4 leaves room for
    // dividing by 32768, which would give 0.99997.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pump();
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetPadButtonDown("a"));
    EXPECT_TRUE(Input::GetSubmitDown());
    EXPECT_NEAR(Input::padStick().x, 1, 1e-4f);

    // The button and the stick are still held when the pad goes, so the checks that follow show
    // that unplugging lets go of both.
    SDL_JoystickDetachVirtual(device);
    pump();
    Input::BeginFrame();
    EXPECT_EQ(pads.connected(), 0u);
    EXPECT_FALSE(Input::GetPadButton("a")) << "an unplugged pad holds nothing";
    EXPECT_EQ(Input::padStick(), (Vec2{0, 0}));
}

TEST_F(InputTest, LosingFocusReleasesEverythingAndShowsForOneFrame) {
    Input::PointerDown(10, 10);
    Input::KeyDown("Left");
    Input::PadButtonDown("dpup");
    Input::PadStick(1, 0);
    Input::BeginFrame();
    Input::FocusLost();
    Input::FocusGained();  // back before the next frame: a minimised window's first frame
    ExpectFrame({false, false, true});
    // The loss is remembered until a frame has shown it, so it reads true here even though focus
    // is already back and hasFocus() is true as well. One frame later it is gone.
    EXPECT_TRUE(Input::GetFocusLost());
    EXPECT_TRUE(Input::hasFocus());
    EXPECT_FALSE(Input::GetKey("Left"));
    EXPECT_FALSE(Input::GetPadButton("dpup"));
    EXPECT_EQ(Input::SteeringAxis(0), (Vec2{0, 0}));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetFocusLost());
}

// --- capture ---

// An overlay over the left half of the screen (window x < 270) that may cover all of it.
class HalfScreenOverlay final : public PointerCapture {
  public:
    // Tests switch this between frames to let the overlay take over the screen, or give it back,
    // in the middle of a press.
    bool covers = false;
    std::vector<std::string> presses;  // what the overlay was handed: "down", "held", "up"

    bool Claims(Vec2 screen) override { return covers || screen.x < 270; }
    bool Covers() override { return covers; }
    void OnPointer(PointerPhase phase, Vec2) override {
        presses.push_back(phase == PointerPhase::Down   ? "down"
                          : phase == PointerPhase::Held ? "held"
                                                        : "up");
    }
};

class CaptureTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        Input::SetCapture(&overlay);
    }
    void TearDown() override {
        // The overlay is a member of the fixture and is destroyed after TearDown, so Input must
        // let go of the pointer first. Input::Reset does not do this: the capture table resets
        // Input between cases and the overlay still gets its presses.
        Input::SetCapture(nullptr);
        InputTest::TearDown();
    }
    HalfScreenOverlay overlay;
};

using Strings = std::vector<std::string>;

TEST_F(CaptureTest, WhereAPressStartsDecidesWhoseItIsDownToUp) {
    struct Case {
        const char* name;
        // The press starts at startX and moves to moveX. With the boundary at 270, 100 is on the
        // overlay and 400 is on the game, so the two middle cases cross it in opposite directions.
        float startX, moveX;
        bool covers;
        bool gameSees;
    };
    const Case cases[] = {
        {"starts on the overlay", 100, 100, false, false},
        {"starts on the overlay and slides off it", 100, 400, false, false},
        {"starts on the game and slides over the overlay", 400, 100, false, true},
        {"starts anywhere on a covering overlay", 400, 400, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::Reset();
        overlay.presses.clear();
        overlay.covers = c.covers;
        const bool g = c.gameSees;
        Input::PointerDown(c.startX, 500);
        ExpectFrame({g, g, false});
        Input::PointerMove(c.moveX, 500);
        ExpectFrame({false, g, false});
        // While the overlay owns the press, the game is told the pointer is away, even where it
        // has slid over the game's half. Otherwise the game gets the true place, with y 960 - 500
        // = 460.
        EXPECT_EQ(Input::pointerPosition(), g ? Vec2(c.moveX, 460) : Input::kAway);
        Input::PointerUp();
        ExpectFrame({false, false, g});
        EXPECT_EQ(overlay.presses, g ? Strings{} : (Strings{"down", "held", "up"}));
    }
}

TEST_F(CaptureTest, ATapWithinOneFrameReachesTheOverlayWhole) {
    Input::PointerDown(100, 500);
    Input::PointerUp();
    ExpectFrame({false, false, false});
    // No "held" is handed over between the two, unlike the game, for which a tap within a frame
    // also counts as held.
    EXPECT_EQ(overlay.presses, (Strings{"down", "up"}));
    // Once the press has ended the pointer is the game's again.
    EXPECT_EQ(Input::pointerPosition(), (Vec2{100, 460}));
}

TEST_F(CaptureTest, ACoveringOverlayReleasesTheGamesPressAwayFromEverything) {
    Input::PointerDown(400, 500);
    ExpectFrame({true, true, false});
    // The press is already the game's when this changes. It is not passed on to the overlay: the
    // game gets an up edge, and the remaining motion and release are dropped, which is why the
    // overlay's list stays empty until a new press.
    overlay.covers = true;
    // The game sees its press end, off the screen, so nothing under it counts a click.
    ExpectFrame({false, false, true});
    EXPECT_EQ(Input::pointerPosition(), Input::kAway);
    // The rest of that press reaches no one.
    Input::PointerMove(100, 500);
    ExpectFrame({false, false, false});
    Input::PointerUp();
    ExpectFrame({false, false, false});
    EXPECT_TRUE(overlay.presses.empty());
    EXPECT_EQ(Input::pointerPosition(), Input::kAway);  // hovering a covered screen
    // The next press is the overlay's; once it is gone, presses are the game's again.
    Input::PointerDown(400, 500);
    Input::PointerUp();
    ExpectFrame({false, false, false});
    EXPECT_EQ(overlay.presses, (Strings{"down", "up"}));
    overlay.covers = false;
    Input::PointerDown(400, 500);
    ExpectFrame({true, true, false});
}

TEST_F(CaptureTest, ACoveringOverlayHasTheKeysAndPadsToo) {
    Input::KeyDown("Left");
    Input::PadStick(1, 0);
    // Set after the key and the stick were reported but before the frame begins. The frame
    // withholds them all the same, so earlier reports in the same frame do not slip past the
    // overlay.
    overlay.covers = true;
    Input::PadButtonDown("a");
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKey("Left"));
    EXPECT_FALSE(Input::GetPadButtonDown("a"));
    EXPECT_EQ(Input::padStick(), (Vec2{0, 0}));
    EXPECT_EQ(Input::SteeringAxis(0), (Vec2{0, 0}));
    // Held state and press edges differ here. The key and the stick were never released, so they
    // show again, while the edge of "a" belonged to the covered frame and does not come back.
    overlay.covers = false;
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey("Left")) << "still held once the overlay has gone";
    EXPECT_FALSE(Input::GetPadButtonDown("a")) << "a press it took is not handed back";
    EXPECT_EQ(Input::padStick(), (Vec2{1, 0}));
}

TEST_F(CaptureTest, AnOverlayRemovedMidPressLeavesTheRestWithheld) {
    Input::PointerDown(100, 500);
    ExpectFrame({false, false, false});
    // With the overlay gone there is no one left to receive the rest of the press, but it does not
    // fall to the game either, because it started on the overlay. The overlay never hears an "up".
    // The next press at the same spot is the game's.
    Input::SetCapture(nullptr);
    ExpectFrame({false, false, false});
    Input::PointerUp();
    ExpectFrame({false, false, false});
    EXPECT_EQ(overlay.presses, Strings{"down"});
    Input::PointerDown(100, 500);
    ExpectFrame({true, true, false});
}

}  // namespace
}  // namespace sv
