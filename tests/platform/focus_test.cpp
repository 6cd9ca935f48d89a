// The keyboard's and pads' focus: where a step lands among widgets' rects, and the focus over
// real canvases: it starts on the panel's primary button, follows the topmost panel, moves with
// the arrows, the d-pad and Tab, moves a slider, presses buttons and toggles, gives way to the
// pointer, and draws its ring only while keys or pads drive it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/ui/navigation.h"
#include "platform/ui/ui.h"

namespace sv {
namespace {

using ui_nav::Direction;

// Three on top, two beneath them set half a widget in, and a wide one at the foot (y up):
//   [0] [1] [2]
//     [3] [4]
//     [  5   ]
const std::vector<UIRect> kGrid = {
    {0, 400, 150, 150},   {200, 400, 150, 150}, {400, 400, 150, 150},
    {100, 200, 150, 150}, {300, 200, 150, 150}, {100, 0, 350, 100},
};

// Neighbour takes rects and an index and returns an index, or -1 when nothing lies that way, so no
// canvas is needed here. Ties go to the lower index: from 1 (x 200..350) going down, 3 (100..250)
// and 4 (300..450) each overlap it by 50 with centres 100 to either side, so 3 wins.
TEST(NavigationTest, StepsReachTheNearestWidgetThatWay) {
    struct Case {
        int from;
        Direction dir;
        int expected;
        const char* why;
    } cases[] = {
        {0, Direction::Right, 1, "along the row, not to the nearer centre down to the right"},
        {1, Direction::Right, 2, "along the row"},
        {2, Direction::Right, -1, "off the edge: stays"},
        {0, Direction::Left, -1, "off the edge: stays"},
        {2, Direction::Left, 1, "along the row"},
        {0, Direction::Down, 3, "the one beneath that overlaps it"},
        {2, Direction::Down, 4, "the one beneath that overlaps it"},
        {1, Direction::Down, 3, "two as near: the earlier"},
        {3, Direction::Right, 4, "along the lower row, not up to the top row"},
        {4, Direction::Left, 3, "along the lower row"},
        {3, Direction::Up, 0, "two as near: the earlier"},
        {3, Direction::Down, 5, "the wide one at the foot"},
        {4, Direction::Down, 5, "the wide one at the foot"},
        {5, Direction::Up, 3, "two as near: the earlier"},
        {5, Direction::Down, -1, "off the edge: stays"},
        {5, Direction::Left, -1, "nothing level with it"},
        {9, Direction::Up, -1, "from outside the list: nowhere"},
        {-1, Direction::Up, -1, "from nothing: nowhere"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui_nav::Neighbour(kGrid, c.from, c.dir), c.expected)
            << "from " << c.from << " dir " << static_cast<int>(c.dir) << ": " << c.why;
}

// The second rect sits 0.2 higher, the sort of offset that layout arithmetic can leave. If any
// positive difference counted as above, Up would jump sideways along a row.
TEST(NavigationTest, ALevelWidgetIsBesideNotAbove) {
    const std::vector<UIRect> row = {{0, 0, 100, 100}, {200, 0.2f, 100, 100}};
    EXPECT_EQ(ui_nav::Neighbour(row, 0, Direction::Up), -1);
    EXPECT_EQ(ui_nav::Neighbour(row, 0, Direction::Right), 1);
}

// Cycle works on counts and indices alone. A start outside the list, such as -1 or 7 of 3, enters
// at the first widget going forward, and -1 going back enters at the last; a lone widget cycles to
// itself, and an empty list gives -1.
TEST(NavigationTest, TabCyclesInLayoutOrderAndWraps) {
    struct Case {
        int count, from, step, expected;
    } cases[] = {
        {3, -1, 1, 0}, {3, -1, -1, 2}, {3, 0, 1, 1}, {3, 2, 1, 0},
        {3, 0, -1, 2}, {3, 7, 1, 0},   {1, 0, 1, 0}, {0, -1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui_nav::Cycle(c.count, c.from, c.step), c.expected)
            << c.count << " from " << c.from << " step " << c.step;
}

class FocusTest : public ::testing::Test {
  protected:
    // Runtime, Input and UI hold static state that outlives a test, so each test starts by
    // clearing all three; otherwise a held key or an old focus could carry over.
    void SetUp() override {
        Runtime::Reset();
        Input::Reset();
        UI::Reset();
        Screen::SetSize(720, 1280);  // scale 1: window y = 1280 - canvas y
        canvas_ = &GameObject::Create("Canvas");
        canvas_->AddComponent<Canvas>();
        canvas_->AddComponent<CanvasScaler>();
    }
    // The screen size is static too, so it is put back for other tests that run in the same
    // process.
    void TearDown() override {
        Runtime::Reset();
        UI::Reset();
        Screen::SetSize(540, 960);
    }

    // The grid above as buttons named B0..B5, each counting its clicks; B4 the primary.
    void BuildGrid(GameObject& parent) {
        for (size_t i = 0; i < kGrid.size(); ++i) {
            const UIRect& r = kGrid[i];
            GameObject& go = UIBuild::AddButton(
                parent, "B" + std::to_string(i),
                {Anchor::BottomLeft, {r.x, r.y}, {r.width, r.height}}, "", Color::White());
            Button& b = *go.GetComponent<Button>();
            // The index is captured by value so that each button records its own number; by
            // reference, it would refer to a loop variable that is gone by the time of the click.
            b.onClick.AddListener([this, i] { clicked_.push_back(static_cast<int>(i)); });
            buttons_.push_back(&b);
        }
        // B4 is neither first nor last, so a focus that starts on it can't be mistaken for one
        // that took the first widget.
        buttons_[4]->primary = true;
    }
    // One turn of the loop: input posted beforehand is taken up by BeginFrame, then ProcessPointer
    // acts on it. Despite its name, that call also moves the focus and submits, as the tests here
    // call nothing else to do so.
    static void Frame() {
        Input::BeginFrame();
        UI::ProcessPointer();
    }
    // Press and release get a frame each, so two calls with the same name are two separate
    // presses, not one key held down.
    static void Key(const char* name) {
        Input::KeyDown(name);
        Frame();
        Input::KeyUp(name);
        Frame();
    }
    static void Pad(const char* name) {
        Input::PadButtonDown(name);
        Frame();
        Input::PadButtonUp(name);
        Frame();
    }
    // A null focus becomes "none", so tests can compare names without checking the pointer first.
    static std::string FocusName() {
        Selectable* s = UI::focused();
        return s ? s->gameObject().name() : "none";
    }

    GameObject* canvas_ = nullptr;
    std::vector<Button*> buttons_;
    // Button indices in the order clicked, so a test checks which buttons fired, in what order and
    // how many times.
    std::vector<int> clicked_;
};

// The second Up goes from B4 (x 300..450) to B1 rather than B2: both overlap it by 50, and the
// earlier one wins the tie.
TEST_F(FocusTest, StartsOnThePrimaryAndTheFirstPressOnlyShowsIt) {
    BuildGrid(*canvas_);
    Frame();
    EXPECT_FALSE(UI::focusShown());
    Key("Up");
    EXPECT_EQ(FocusName(), "B4") << "shown where it was, not moved";
    EXPECT_TRUE(UI::focusShown());
    Key("Up");
    EXPECT_EQ(FocusName(), "B1");
}

TEST_F(FocusTest, KeysAndPadWalkTheGridAndSubmitPressesTheFocusedButton) {
    BuildGrid(*canvas_);
    struct Move {
        const char* key;  // a key, or a pad button when `pad`
        bool pad;
        const char* expected;
    } moves[] = {
        {"Left", false, "B4"},  // shows the ring
        {"Left", false, "B3"},   {"Up", false, "B0"},    {"Right", false, "B1"},
        {"Right", false, "B2"},  {"Right", false, "B2"}, {"dpdown", true, "B4"},
        {"dpdown", true, "B5"},  {"dpup", true, "B3"},   {"dpleft", true, "B3"},
        {"Tab", false, "B4"},    {"Tab", false, "B5"},   {"Tab", false, "B0"},
        {"dpright", true, "B1"},
    };
    // Each row starts from where the last one left the focus, so the order matters. Keys and pad
    // buttons are mixed on purpose: they drive one shared focus.
    for (const Move& m : moves) {
        m.pad ? Pad(m.key) : Key(m.key);
        EXPECT_EQ(FocusName(), m.expected) << "after " << m.key;
    }
    // Shift goes down before Key and up after it, so it is held through both of Key's frames.
    Input::KeyDown("Left Shift");
    Key("Tab");
    Input::KeyUp("Left Shift");
    EXPECT_EQ(FocusName(), "B0") << "Shift+Tab goes back";
    EXPECT_TRUE(clicked_.empty()) << "moving presses nothing";

    // From B0, Return presses 0; Right leads to B1, where Space presses 1; Down leads to B3, where
    // the pad's "a" presses 3.
    Key("Return");
    Key("Right");
    Key("Space");
    Key("Down");
    Pad("a");
    EXPECT_EQ(clicked_, (std::vector<int>{0, 1, 3}));
}

TEST_F(FocusTest, TheTopmostPanelHoldsTheFocusAndGivesItBackWhenItCloses) {
    BuildGrid(*canvas_);
    Key("Right");  // shown on B4
    Key("Up");     // B1
    // A panel over the grid: its widgets alone are in reach, and its primary takes the focus.
    GameObject& panel = UIBuild::AddPanel(*canvas_, "Panel", Color{0, 0, 0, 0.5f});
    GameObject& ok = UIBuild::AddButton(panel, "Ok", {Anchor::BottomLeft, {100, 700}, {200, 100}},
                                        "", Color::White());
    UIBuild::AddButton(panel, "No", {Anchor::BottomLeft, {400, 700}, {200, 100}}, "",
                       Color::White());
    // The listener holds a reference to this local, which stays in scope for all the frames this
    // test runs.
    int okClicks = 0;
    ok.GetComponent<Button>()->onClick.AddListener([&] { ++okClicks; });
    ok.GetComponent<Button>()->primary = true;
    Frame();
    EXPECT_EQ(FocusName(), "Ok") << "at once, while the ring shows";
    Key("Down");
    EXPECT_EQ(FocusName(), "Ok") << "the grid beneath is out of reach";
    Key("Right");
    EXPECT_EQ(FocusName(), "No");
    Key("Tab");
    EXPECT_EQ(FocusName(), "Ok") << "Tab wraps within the panel";
    Key("Return");
    EXPECT_EQ(okClicks, 1);
    EXPECT_TRUE(clicked_.empty());

    // The focus was on B1 before the panel opened. Closing the panel picks afresh from the grid,
    // so it lands on the primary B4.
    panel.SetActive(false);
    Frame();
    EXPECT_EQ(FocusName(), "B4") << "back on the grid's primary, not where it was";

    // A panel with no primary: the focus waits for a key, which takes its first widget.
    ok.GetComponent<Button>()->primary = false;
    // Opening it again without a primary shows that the focus it had before, on Ok, is not
    // remembered either.
    panel.SetActive(true);
    Frame();
    EXPECT_EQ(FocusName(), "none");
    Key("Return");
    EXPECT_EQ(okClicks, 1) << "nothing to press";
    Key("Down");
    EXPECT_EQ(FocusName(), "Ok");
}

// The widgets are stacked with Back at the foot, Volume above it and Mute on top, so Up walks
// through them in that order.
TEST_F(FocusTest, SlidersMoveWithLeftAndRightAndTogglesFlipOnSubmit) {
    GameObject& toggleGo =
        UIBuild::AddToggle(*canvas_, "Mute", {Anchor::BottomLeft, {100, 900}, {80, 80}}, false,
                           Color::White(), Color::Black());
    GameObject& sliderGo =
        UIBuild::AddSlider(*canvas_, "Volume", {Anchor::BottomLeft, {100, 700}, {440, 40}}, 0, 1,
                           0.15f, Color::Black(), Color::White(), Color::White());
    GameObject& back = UIBuild::AddButton(
        *canvas_, "Back", {Anchor::BottomLeft, {100, 400}, {300, 100}}, "", Color::White());
    back.GetComponent<Button>()->primary = true;
    Toggle& toggle = *toggleGo.GetComponent<Toggle>();
    Slider& slider = *sliderGo.GetComponent<Slider>();
    std::vector<bool> flips;
    toggle.onValueChanged.AddListener([&](bool on) { flips.push_back(on); });

    Key("Up");  // shown on Back
    Key("Up");
    ASSERT_EQ(FocusName(), "Volume");
    // One press moves the slider by a tenth of its range: 0.15 + 0.1 = 0.25. The comparison is a
    // near one because the sum is done in floats.
    Key("Right");
    EXPECT_NEAR(slider.value(), 0.25f, 1e-5f);
    EXPECT_EQ(FocusName(), "Volume") << "left and right belong to the slider";
    // Three steps down from 0.25 give 0.15, then 0.05, then a value below zero that is held at 0.
    Key("Left");
    Key("Left");
    Key("Left");
    EXPECT_FLOAT_EQ(slider.value(), 0.0f) << "kept to the range";
    Key("Return");
    EXPECT_FLOAT_EQ(slider.value(), 0.0f) << "submit moves no slider";

    // With a range of 0..5 a tenth would be 0.5, which is no whole number, so the step becomes 1.
    slider.wholeNumbers = true;
    slider.maxValue = 5;
    Pad("dpright");
    EXPECT_FLOAT_EQ(slider.value(), 1.0f) << "a whole-number slider steps by one";

    Key("Up");
    ASSERT_EQ(FocusName(), "Mute");
    // The toggle starts off, so Return turns it on and the pad's "a" turns it off again; each flip
    // reaches the listener once.
    Key("Return");
    Pad("a");
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));
}

TEST_F(FocusTest, ThePointerHidesTheRingAndSubmitPressesThePrimaryAgain) {
    BuildGrid(*canvas_);
    Key("Up");
    Key("Up");
    ASSERT_EQ(FocusName(), "B1");
    // Window y 100 is canvas y 1180, well above the grid, whose top is at 550. A press that hits
    // no widget still hands control back to the pointer.
    Input::PointerDown(700, 100);  // on nothing
    Frame();
    Input::PointerUp();
    Frame();
    EXPECT_FALSE(UI::focusShown());
    // With the ring hidden, submit acts at once, unlike an arrow, whose first press just shows the
    // ring. It presses B4, not B1 where the keys had left the focus.
    Key("Return");
    EXPECT_EQ(clicked_, (std::vector<int>{4})) << "the primary, as before any key";
    EXPECT_TRUE(UI::focusShown());
}

TEST_F(FocusTest, WidgetsKeptToThePointerAreSkipped) {
    BuildGrid(*canvas_);
    for (Button* b : buttons_)
        b->navigable = b != buttons_[0] && b != buttons_[3];
    // The first Left shows the ring on B4. The second finds nothing, since B3 is the one button
    // level with it on that side and is skipped.
    Key("Left");
    Key("Left");
    EXPECT_EQ(FocusName(), "B4") << "B3 is the pointer's";
    Key("Up");
    Key("Left");
    EXPECT_EQ(FocusName(), "B1") << "B0 is the pointer's";
    // Disabling the focused button leaves no focus at all, not a jump to the primary, even though
    // B4 could still be pressed.
    buttons_[1]->interactable = false;
    Frame();
    EXPECT_EQ(FocusName(), "none") << "a focus that cannot be pressed is none";

    // None navigable (a game's button bar under the steering keys): the keys move nothing.
    for (Button* b : buttons_)
        b->navigable = false;
    // With no widget in reach the ring goes out as well, though it was showing a moment ago.
    Key("Down");
    Key("Right");
    EXPECT_EQ(FocusName(), "none");
    EXPECT_FALSE(UI::focusShown());
}

TEST_F(FocusTest, TheRingIsDrawnAroundTheFocusedWidgetOnlyWhileShown) {
    BuildGrid(*canvas_);
    // Picks the ring's vertices out of the whole draw list by their exact colour, which the white
    // buttons don't share. A change of the ring's colour must be made here too.
    auto ringQuads = [] {
        DrawList list;
        UI::BuildDrawList(list);
        std::vector<Vec2> corners;
        for (size_t i = 0; i < list.vertices.size(); ++i)
            if (list.vertices[i].color == Color32{255, 214, 64, 255})
                corners.push_back(list.vertices[i].position);
        return corners;
    };
    Frame();
    EXPECT_TRUE(ringQuads().empty());
    Key("Down");  // shown on B4: canvas (300..450, 200..350), screen y 930..1080
    const std::vector<Vec2> ring = ringQuads();
    ASSERT_FALSE(ring.empty());
    // The bounds start inside out, so the first vertex sets both ends of each axis.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (Vec2 p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The ring must pass beyond the button on all four sides, in window pixels with y down, yet by
    // less than 30 on the left.
    EXPECT_LT(minX, 300);
    EXPECT_GT(maxX, 450);
    EXPECT_LT(minY, 930);
    EXPECT_GT(maxY, 1080);
    EXPECT_GT(minX, 270) << "close around it";
    // The press alone hides the ring; no release is needed.
    Input::PointerDown(700, 100);
    Frame();
    EXPECT_TRUE(ringQuads().empty());
}

}  // namespace
}  // namespace sv
