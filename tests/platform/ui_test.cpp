// The UI toolkit: layout, the canvas scaler, filled and sliced images, label meshes and mesh
// effects, pointer dispatch to the topmost widget, submit to the primary button, the script
// drivers and the overlay geometry.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/ui/font_atlas.h"
#include "platform/ui/ui.h"

namespace sv {
namespace {

// Matches any part of an entry's text, so callers need not know the prefix that the logger puts
// before a message. It sees what was logged since the fixture last cleared the log.
bool LogMentions(const std::string& part) {
    for (const LogEntry& e : Log::Entries())
        if (e.text.find(part) != std::string::npos) return true;
    return false;
}

class UITest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Input::Reset();
        UI::Reset();
        Log::Clear();
        // With this size, a canvas y counted from the bottom becomes the window y 1280 - y, which
        // is how the pointer positions in the tests are worked out.
        Screen::SetSize(720, 1280);  // scale 1: reference pixels are screen pixels
    }
    void TearDown() override {
        Runtime::Reset();
        // The screen size is static state that Runtime::Reset is not relied on to restore, so it
        // is set back here for the tests that follow.
        Screen::SetSize(540, 960);
    }

    // A canvas with a CanvasScaler at the default reference resolution.
    static GameObject& MakeCanvas(const std::string& name = "Canvas", int order = 0) {
        GameObject& go = GameObject::Create(name);
        go.AddComponent<Canvas>().sortingOrder = order;
        go.AddComponent<CanvasScaler>();
        return go;
    }
    // Pointer frames, in window pixels (origin top-left).
    static void Frame() {
        // Input is reported before the frame runs, and BeginFrame comes before ProcessPointer, so
        // that dispatch works on the input of this frame and not the last one.
        Input::BeginFrame();
        UI::ProcessPointer();
    }
    static void Press(float x, float y) {
        Input::PointerDown(x, y);
        Frame();
    }
    // Without a press before it, this is a plain hover move; after Press it drags. Both cases are
    // used below.
    static void Drag(float x, float y) {
        Input::PointerMove(x, y);
        Frame();
    }
    static void Release() {
        Input::PointerUp();
        Frame();
    }
    // Takes two frames, one for the press and one for the release. A press and release inside a
    // single frame is a case of its own, tested with the button.
    static void Tap(float x, float y) {
        Press(x, y);
        Release();
    }
};

// --- canvas scaler ---

TEST(CanvasScalerTest, ScaleForBothMatchValuesAtTwoScreenSizes) {
    // The width ratio is w / 720 and the height ratio h / 1280. For 1536 x 2048 they are 2.1333
    // and 1.6; at match 0.5 the geometric mean is about 1.8475, while a linear blend would give
    // 1.8667 and fail the 1e-4 tolerance.
    struct Case {
        float w, h, match, expected;
    } cases[] = {
        {1080, 1920, 0, 1.5f},
        {1080, 1920, 1, 1.5f},  // same aspect: both agree
        {1536, 2048, 0, 2.1333334f},
        {1536, 2048, 1, 1.6f},                             // wider: width vs height
        {1536, 2048, 0.5f, std::sqrt(2.1333334f * 1.6f)},  // logarithmic blend
        {540, 960, 0, 0.75f},
        {1080, 2340, 1, 1.828125f},
    };
    CanvasScaler scaler;
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFor(c.w, c.h), c.expected, 1e-4f)
            << c.w << "x" << c.h << " match " << c.match;
    }
}

TEST(CanvasScalerTest, DegenerateSizesScaleByOne) {
    CanvasScaler scaler;
    EXPECT_FLOAT_EQ(scaler.ScaleFor(0, 1280), 1.0f);
    // A zero reference would mean dividing by zero, so the scaler must fall back to 1 here as it
    // does for a zero screen width.
    scaler.referenceResolution = {0, 0};
    EXPECT_FLOAT_EQ(scaler.ScaleFor(720, 1280), 1.0f);
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 7;  // clamped to 1
    EXPECT_FLOAT_EQ(scaler.ScaleFor(1536, 2048), 1.6f);
}

// --- layout ---

TEST(RectTransformTest, ResolvesAnchorsPivotPositionAndSize) {
    // The anchors pick a span of the parent, size is added to that span, and the pivot says which
    // point of the rect sits at the offset. "centred": anchor point (360, 640) less half of 100 x
    // 50 gives (310, 615). "stretched": the span is 720 wide, and 720 - 40 leaves 680, starting at
    // 20. "top-left pivot": the top edge is at 1280 - 30 = 1250, so the bottom is at 1150.
    const UIRect parent{0, 0, 720, 1280};
    struct Case {
        const char* what;
        Vec2 aMin, aMax, pivot, pos, size;
        UIRect expected;
    } cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {310, 615, 100, 50}},
        {"offset",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -20},
         {100, 50},
         {320, 595, 100, 50}},
        {"top-left pivot", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 1150, 200, 100}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 680, 1220}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 100}, {0, 10, 720, 100}},
    };
    RectTransform rt;
    for (const Case& c : cases) {
        rt.Set(c.aMin, c.aMax, c.pivot, c.pos, c.size);
        EXPECT_EQ(rt.ResolveIn(parent), c.expected) << c.what;
    }
}

TEST(RectTransformTest, StretchInsetsEachEdge) {
    RectTransform rt;
    // The insets run left, bottom, right, top. Width is 400 - 10 - 30 = 360 and height 300 - 20 -
    // 40 = 240, with the corner moved in by 10 and 20 from (100, 100).
    rt.Stretch(10, 20, 30, 40);
    EXPECT_EQ(rt.ResolveIn({100, 100, 400, 300}), (UIRect{110, 120, 360, 240}));
}

TEST_F(UITest, RectsResolveDownTheHierarchyAndPlainChildrenShareTheParentRect) {
    GameObject& canvas = MakeCanvas();
    GameObject& panel = canvas.AddChild("Panel");
    RectTransform::Of(panel).Place(Anchor::TopLeft, {0, 0}, {300, 200});
    GameObject& plain = panel.AddChild("Plain");  // no RectTransform
    GameObject& inner = plain.AddChild("Inner");
    // Place uses the anchor corner as the pivot too. The right edge lies at 300 - 10 = 290, so a
    // width of 50 starts at 240; the bottom lies 10 above the panel's bottom at 1080. The plain
    // object in between has to pass the panel's rect through unchanged.
    RectTransform::Of(inner).Place(Anchor::BottomRight, {-10, 10}, {50, 50});

    EXPECT_EQ(RectTransform::FrameOf(panel).rect, (UIRect{0, 1080, 300, 200}));
    EXPECT_EQ(RectTransform::FrameOf(plain).rect, (UIRect{0, 1080, 300, 200}));
    EXPECT_EQ(RectTransform::FrameOf(inner).rect, (UIRect{240, 1090, 50, 50}));
}

TEST_F(UITest, CanvasCoversTheScreenInReferencePixels) {
    Screen::SetSize(1080, 1920);
    GameObject& canvas = MakeCanvas();
    EXPECT_EQ(RectTransform::FrameOf(canvas).rect, (UIRect{0, 0, 720, 1280}));
    Screen::SetSize(1536, 2048);  // wider than the reference, scaled by width
    // The scale is 1536 / 720 = 2.1333, so the canvas is 2048 / 2.1333 = 960 reference pixels high
    // instead of 1280. Layouts anchored to the top move down with it.
    EXPECT_NEAR(RectTransform::FrameOf(canvas).rect.height, 2048 / (1536 / 720.0f), 1e-3f);
}

// --- images ---

TEST(ImageTest, FillAmountStaysWithinZeroAndOne) {
    Image img;
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through; the setter has to turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [in, expected] :
         {std::pair{-0.5f, 0.0f}, {1.7f, 1.0f}, {0.25f, 0.25f}, {nan, 0.0f}}) {
        img.setFillAmount(in);
        EXPECT_EQ(img.fillAmount(), expected) << in;
    }
}

TEST(ImageTest, FilledImageDrawsThePartialQuadWithMatchingUv) {
    // The bitmap is half the size of the rect it is drawn into, so the expected uv values can only
    // be fractions of the bitmap, not pixel counts.
    auto bmp = std::make_shared<Bitmap>(100, 50);
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        UIQuad expected;
    } cases[] = {
        {FillMethod::None, 0, 0.3f, {{0, 0}, {200, 100}, 0, 1, 0, 1}},
        {FillMethod::Horizontal, 0, 0.25f, {{0, 0}, {50, 100}, 0, 0.25f, 0, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {{150, 0}, {200, 100}, 0.75f, 1, 0, 1}},
        // y up: a vertical fill from the bottom keeps the bitmap's lower rows (v near 1).
        {FillMethod::Vertical, 0, 0.4f, {{0, 0}, {200, 40}, 0, 1, 0.6f, 1}},
        {FillMethod::Vertical, 1, 0.4f, {{0, 60}, {200, 100}, 0, 1, 0, 0.4f}},
    };
    // One image serves all the cases, so each case must set method, origin and amount. The first
    // case also shows that an amount of 0.3 is ignored when there is no fill method.
    Image img(Sprite{bmp});
    std::vector<UIQuad> quads;
    for (const Case& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.setFillAmount(c.amount);
        // BuildQuads replaces what the vector held: it is not cleared between cases, yet holds one
        // quad each time. For Horizontal from origin 1 at 0.25, the quad starts at 200 * 0.75 =
        // 150 and u at 0.75, so the art is cut off and not squeezed.
        img.BuildQuads({0, 0, 200, 100}, quads);
        ASSERT_EQ(quads.size(), 1u);
        const UIQuad& q = quads[0];
        EXPECT_EQ(q.min, c.expected.min);
        EXPECT_EQ(q.max, c.expected.max);
        EXPECT_FLOAT_EQ(q.uLeft, c.expected.uLeft);
        EXPECT_FLOAT_EQ(q.uRight, c.expected.uRight);
        EXPECT_FLOAT_EQ(q.vTop, c.expected.vTop);
        EXPECT_FLOAT_EQ(q.vBottom, c.expected.vBottom);
    }
    img.fillMethod = FillMethod::Horizontal;
    // A zero fill gives no quad at all, rather than one with zero width.
    img.setFillAmount(0);
    img.BuildQuads({0, 0, 200, 100}, quads);
    EXPECT_TRUE(quads.empty());
}

TEST(ImageTest, SlicedImageKeepsItsCornersAndShrinksThemToFit) {
    auto bmp = std::make_shared<Bitmap>(30, 30);
    Image img(Sprite{bmp});
    // Borders of 10 on each side cut the image into three columns and three rows. The quads come
    // row by row from the bottom left, so index 0 is the bottom-left corner and index 4 the
    // centre.
    img.border = {10, 10, 10, 10};
    std::vector<UIQuad> quads;
    img.BuildQuads({0, 0, 200, 100}, quads);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].min, (Vec2{0, 0}));  // bottom-left corner, at one pixel per pixel
    EXPECT_EQ(quads[0].max, (Vec2{10, 10}));
    EXPECT_FLOAT_EQ(quads[0].vBottom, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].vTop, 20.0f / 30.0f);
    EXPECT_EQ(quads[4].min, (Vec2{10, 10}));  // the stretched centre
    EXPECT_EQ(quads[4].max, (Vec2{190, 90}));
    EXPECT_FLOAT_EQ(quads[4].uLeft, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(quads[4].uRight, 2.0f / 3.0f);

    // Borders of 10 + 10 do not fit in a width of 10, so they shrink to share it and nothing
    // remains between them. That leaves two columns of three rows, hence six quads.
    img.BuildQuads({0, 0, 10, 100}, quads);  // narrower than both borders together
    for (const UIQuad& q : quads) {
        EXPECT_GE(q.min.x, 0.0f);
        EXPECT_LE(q.max.x, 10.0f);
    }
    EXPECT_EQ(quads.size(), 6u);  // the middle column has no width left

    img.fillMethod = FillMethod::Horizontal;  // a sliced bar cut at half
    // Half of 200 cuts at x = 100. The right border, at 190 to 200, goes completely and the middle
    // column ends at the cut, so two columns of three rows remain.
    img.setFillAmount(0.5f);
    img.BuildQuads({0, 0, 200, 100}, quads);
    for (const UIQuad& q : quads)
        EXPECT_LE(q.max.x, 100.0f);
    EXPECT_EQ(quads.size(), 6u);
}

// --- text ---

class TextTest : public UITest {
  protected:
    // A 400 × 100 label with its pivot at the centre, under a canvas at scale 1.
    Text& Label(const std::string& s, TextAnchor align = TextAnchor::MiddleLeft) {
        // Each call makes a canvas of its own, so a test that loops over labels resets the runtime
        // between them. Mesh positions are relative to the pivot: x runs from -200 to 200 and y
        // from -50 to 50.
        GameObject& go = MakeCanvas().AddChild("Label");
        RectTransform::Of(go).Place(Anchor::Center, {0, 0}, {400, 100});
        Text& t = go.AddComponent<Text>(s);
        t.alignment = align;
        return t;
    }
    static std::shared_ptr<const FontAtlas> Font() { return FontAtlas::Get(false, 32); }
};

// Counts its runs and paints every vertex in its colour.
class Paint : public BaseMeshEffect {
  public:
    explicit Paint(Color32 c) : colour(c) {}
    void ModifyMesh(VertexHelper& vh) override {
        // Counted before the active check, so a call made while the effect is switched off would
        // still show up in runs. The tests use this to tell whether the effect was skipped
        // altogether.
        ++runs;
        if (!IsActive()) return;
        UIVertex v;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            // The vertex is read whole, recoloured and written back, so its position and uv
            // survive the effect.
            vh.PopulateUIVertex(v, i);
            v.color = colour;
            vh.SetUIVertex(v, i);
        }
    }
    Color32 colour;
    int runs = 0;
};

TEST_F(TextTest, MeshHasFourVerticesPerVisibleGlyphAdvancingLeftToRight) {
    struct Case {
        const char* text;
        size_t visible;
    } cases[] = {{"A", 1}, {"AV", 2}, {"Score 120", 8}, {" ", 0}, {"   ", 0}, {"", 0}, {"a\nb", 2}};
    // Spaces and line breaks take up room but give no quad: "Score 120" has nine characters and
    // eight quads, and "a\nb" has two.
    for (const Case& c : cases) {
        Text& t = Label(c.text);
        EXPECT_EQ(t.mesh().size(), 4 * c.visible) << '"' << c.text << '"';
        // This destroys the label together with its canvas, so t must not be used after it.
        Runtime::Reset();
    }

    Text& t = Label("AV . x");
    const auto& m = t.mesh();
    const auto font = FontAtlas::Get(false, 32, "AV . x");  // the atlas it was laid out with
    ASSERT_TRUE(font);
    EXPECT_EQ(t.atlas(), font->image());
    ASSERT_EQ(m.size(), 16u);
    // Pen positions from the atlas's own metrics: left edge of the rect, kerning, advances.
    float pen = -200;
    char32_t prev = 0;
    size_t quad = 0;
    for (char32_t c : std::u32string(U"AV . x")) {
        // Kerning depends on the pair and moves the pen before the glyph is placed; the advance
        // moves it afterwards. prev starts at 0 because the first glyph has no neighbour to its
        // left.
        pen += font->kerning(prev, c);
        prev = c;
        const Glyph& g = font->glyph(c);
        // A space has no ink and so no quad, but its advance still counts. quad therefore numbers
        // only the visible glyphs: A, V, the full stop and x, which makes the 16 vertices checked
        // above.
        if (g.w > 0) {
            // The four corners run top left, top right, bottom right, bottom left, as the checks
            // below rely on. Position y points up, while uv y grows downwards, so the two
            // differences are taken the opposite way round.
            const UIVertex* q = &m[4 * quad++];
            EXPECT_FLOAT_EQ(q[0].position.x, pen + g.left) << "glyph " << quad;
            EXPECT_FLOAT_EQ(q[1].position.x - q[0].position.x, static_cast<float>(g.w));
            EXPECT_FLOAT_EQ(q[0].position.y - q[3].position.y, static_cast<float>(g.h));
            EXPECT_EQ(q[0].position.x, q[3].position.x);  // TL above BL
            EXPECT_EQ(q[1].position.x, q[2].position.x);  // TR above BR
            // uv spans exactly the glyph's cell in the atlas.
            EXPECT_NEAR((q[1].uv0.x - q[0].uv0.x) * font->image()->width, g.w, 1e-3);
            EXPECT_NEAR((q[3].uv0.y - q[0].uv0.y) * font->image()->height, g.h, 1e-3);
        }
        pen += g.advance;
    }
    for (size_t i = 4; i < m.size(); i += 4)
        EXPECT_GT(m[i].position.x, m[i - 4].position.x);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInsideTheRect) {
    struct Case {
        TextAnchor align;
        int column, row;  // -1 low edge, 0 centre, 1 high edge
    } cases[] = {{TextAnchor::UpperLeft, -1, 1},  {TextAnchor::MiddleCenter, 0, 0},
                 {TextAnchor::LowerRight, 1, -1}, {TextAnchor::UpperCenter, 0, 1},
                 {TextAnchor::MiddleRight, 1, 0}, {TextAnchor::LowerLeft, -1, -1}};
    for (const Case& c : cases) {
        Text& t = Label("Hello", c.align);
        const auto& m = t.mesh();
        ASSERT_FALSE(m.empty());
        // The bounds start inside out, so the first vertex sets all four of them.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const UIVertex& v : m) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        const float ink = 6, slack = 16;  // side bearings; line box vs ink box
        // Compares the edge that the alignment pins down: LowerRight checks the right edge against
        // 200 and the lower edge against -50. A centred axis has no pinned edge, so the middle of
        // the ink is checked against 0.
        const float xAt = c.column < 0 ? x0 : c.column > 0 ? x1 : (x0 + x1) / 2;
        const float yAt = c.row < 0 ? y0 : c.row > 0 ? y1 : (y0 + y1) / 2;
        EXPECT_NEAR(xAt, 200.0f * c.column, ink) << static_cast<int>(c.align);
        EXPECT_NEAR(yAt, 50.0f * c.row, slack) << static_cast<int>(c.align);
        EXPECT_GE(x0, -200 - 1);
        EXPECT_LE(x1, 200 + 1);
        Runtime::Reset();
    }
}

TEST_F(TextTest, VerticesCarryTheTextColour) {
    Text& t = Label("Hi");
    // A channel of 0.5 comes to 127.5 and is expected as 127: the conversion drops the fraction
    // and does not round up.
    t.color = Color{1, 0.5f, 0, 0.5f};
    for (const UIVertex& v : t.mesh())
        EXPECT_EQ(v.color, (Color32{255, 127, 0, 127}));
}

TEST_F(TextTest, EffectsRunInComponentOrderOnEveryRebuildOnly) {
    Text& t = Label("Hi");
    auto& first = t.gameObject().AddComponent<Paint>(Color32{1, 2, 3, 4});
    auto& second = t.gameObject().AddComponent<Paint>(Color32{9, 9, 9, 9});
    EXPECT_EQ(t.mesh().front().color, (Color32{9, 9, 9, 9}));  // the later effect wins
    // A second read without a change must hand back the cached mesh. If reading alone caused a
    // rebuild, runs would already be 2 here.
    t.mesh();
    EXPECT_EQ(first.runs, 1);  // unchanged label: no rebuild

    t.setText("Hi");  // same text: still no rebuild
    t.mesh();
    EXPECT_EQ(first.runs, 1);
    t.setText("Ho");
    t.mesh();
    t.color = Color::Black();
    t.mesh();
    t.fontSize = 40;
    t.mesh();
    RectTransform::Of(t.gameObject()).sizeDelta = {500, 100};
    t.mesh();
    // One run for the first build and one for each of the four changes: text, colour, font size
    // and rect size. A property that did not mark the mesh as stale would leave this at 4.
    EXPECT_EQ(first.runs, 5);
    EXPECT_EQ(second.runs, 5);

    second.setEnabled(false);  // a switched-off effect rebuilds the mesh without it
    EXPECT_EQ(t.mesh().front().color, (Color32{1, 2, 3, 4}));
    // Still 5: the rebuild leaves a disabled effect out of the pass instead of calling it and
    // relying on its own check.
    EXPECT_EQ(second.runs, 5);
}

TEST_F(TextTest, EffectThatThrowsLeavesTheMeshAndIsLogged) {
    struct Thrower : BaseMeshEffect {
        void ModifyMesh(VertexHelper&) override { throw std::runtime_error("bad effect"); }
    };
    Text& t = Label("Hi");
    t.gameObject().AddComponent<Thrower>();
    // Two glyphs of four vertices each: the text's own mesh survives the exception.
    EXPECT_EQ(t.mesh().size(), 8u);
    EXPECT_TRUE(LogMentions("bad effect"));
}

TEST_F(TextTest, ScaledCanvasKeepsTheMeshInReferencePixels) {
    Text& t = Label("Wide");
    const float width = t.preferredSize().x;
    // The 32-pixel font is rasterised at 64 so that it stays sharp, but the label's size must
    // still be given in reference pixels. Metrics at the two sizes need not scale exactly, hence
    // the tolerance of 2 on the width below.
    Screen::SetSize(1440, 2560);  // twice the reference: a 64-pixel atlas
    t.mesh();
    EXPECT_EQ(t.atlas()->width, FontAtlas::Get(false, 64)->image()->width);
    EXPECT_NEAR(t.preferredSize().x, width, 2.0f);
}

// An atlas holds '?' until a text asks for more, and all the digits once a text shows one; it
// is built anew once per new character, and a character the face lacks is asked for once and
// then reads as '?'.
TEST_F(TextTest, AtlasGainsTheCharactersItsTextsAskFor) {
    constexpr int kSize = 37;  // a size no other case uses: the atlases outlive each case
    const auto bare = FontAtlas::Get(false, kSize);
    ASSERT_TRUE(bare);
    // glyph() returns a reference, so comparing addresses shows whether a character has an entry
    // of its own or is answered with the one for '?'. Comparing widths could not tell these apart.
    for (char32_t c : {U'C', U'7'})
        EXPECT_EQ(&bare->glyph(c), &bare->glyph(U'?')) << static_cast<uint32_t>(c);
    const auto plain = FontAtlas::Get(false, kSize, "1");
    ASSERT_TRUE(plain);
    // Growing makes a new atlas object. Holders of the old one keep it through their shared
    // pointer, so the glyphs of bare stay valid.
    EXPECT_NE(plain, bare);
    const Glyph* fallback = &plain->glyph(U'?');
    for (char32_t c : {U'C', U'\u00e9'})
        EXPECT_EQ(&plain->glyph(c), fallback) << static_cast<uint32_t>(c);
    for (char32_t c : {U'0', U'1', U'7', U'9'})
        EXPECT_NE(&plain->glyph(c), fallback) << static_cast<uint32_t>(c);
    EXPECT_EQ(FontAtlas::Get(false, kSize, "2024"), plain);  // every digit came with the first

    const auto accented = FontAtlas::Get(false, kSize, "Caf\u00e9 \u2013 \u2605");
    ASSERT_TRUE(accented);
    EXPECT_NE(accented, plain);
    for (char32_t c : {U'C', U'f', U'\u00e9', U'\u2013', U'\u2605', U'7'})
        EXPECT_NE(&accented->glyph(c), &accented->glyph(U'?')) << static_cast<uint32_t>(c);
    EXPECT_EQ(accented->glyph(U'7').w, plain->glyph(U'7').w);
    EXPECT_EQ(&accented->glyph(U'x'), &accented->glyph(U'?'));           // never asked for
    EXPECT_EQ(FontAtlas::Get(false, kSize, "\u00e9a\u00e9"), accented);  // nothing new: kept
    // Asking without a text returns the atlas as it has grown so far, not the bare one.
    EXPECT_EQ(FontAtlas::Get(false, kSize), accented);

    const auto asked = FontAtlas::Get(false, kSize, "\u6f22");  // no CJK in this face
    ASSERT_TRUE(asked);
    EXPECT_EQ(&asked->glyph(U'\u6f22'), &asked->glyph(U'?'));
    EXPECT_NE(&asked->glyph(U'\u00e9'), &asked->glyph(U'?'));  // what was asked before stays
    // The missing character is remembered as asked for, so a second request gives back the same
    // atlas and does not build it again.
    EXPECT_EQ(FontAtlas::Get(false, kSize, "\u6f22"), asked);

    // A label lays itself out with the atlas that holds its characters.
    Text& t = Label("Caf\u00e9");
    t.mesh();
    EXPECT_EQ(t.atlas(), FontAtlas::Get(false, 32, "\u00e9")->image());
}

// An atlas is the narrowest power of two no taller than wide that holds its glyphs (a title's
// few large letters make a small texture), up to its size's widest; its glyphs never overlap.
TEST_F(TextTest, AtlasIsNoWiderThanItsGlyphsNeed) {
    constexpr int kSize = 150;  // a size no other case uses
    std::string ascii;
    // Characters 33 to 126 are the visible ASCII ones. The space is left out because it has no ink
    // and would fail the width check below.
    for (char c = 33; c < 127; ++c)
        ascii += c;
    for (const std::string& text : {std::string("SKY"), ascii}) {
        const auto atlas = FontAtlas::Get(true, kSize, text);
        ASSERT_TRUE(atlas);
        const Bitmap& image = *atlas->image();
        // A power of two shares no bit with the number just below it, so 512 & 511 is 0, while 600
        // & 599 is not.
        EXPECT_EQ(image.width & (image.width - 1), 0) << image.width;
        EXPECT_LE(image.width, 2048);
        if (text.size() == 3) {
            EXPECT_LE(image.width, 512);
        }
        // Below the widest size the atlas could still have been doubled, so being taller than wide
        // would mean it stopped growing too early. At 2048 the height is free to exceed the width.
        if (image.width < 2048) {
            EXPECT_LE(image.height, image.width);
        }
        std::vector<Glyph> placed;
        for (char c : text) {
            const Glyph& g = atlas->glyph(static_cast<char32_t>(c));
            ASSERT_GT(g.w, 0) << c;
            // Each glyph keeps one free pixel to every edge of the image.
            EXPECT_TRUE(g.x >= 1 && g.y >= 1 && g.x + g.w < image.width && g.y + g.h < image.height)
                << c;
            // The strict comparison also asks for a gap between neighbours. A glyph at x = 1 with
            // width 10 fills pixels 1 to 10, and the next may start at 12 at the earliest. A
            // character repeated in the text would collide with itself, so both texts hold each
            // character once.
            for (const Glyph& o : placed)
                EXPECT_TRUE(g.x + g.w < o.x || o.x + o.w < g.x || g.y + g.h < o.y ||
                            o.y + o.h < g.y)
                    << c;
            placed.push_back(g);
        }
    }
}

// An atlas rebuilt for new characters takes the glyphs and kerning it held from the atlas
// before it: it is the atlas that one build for every character makes, pixel for pixel.
TEST_F(TextTest, AtlasGrownTextByTextIsTheAtlasBuiltAtOnce) {
    constexpr int kSize = 41;  // a size no other case uses
    std::string all;
    std::shared_ptr<const FontAtlas> grown;
    // The texts share some characters, add some, and include one that the face lacks, so every
    // step has to mix glyphs carried over with glyphs newly made.
    for (const char* text : {"AV", "Wave 12", "Caf\u00e9 \u6f22", "To, AV!", "\u2605 x"}) {
        grown = FontAtlas::Get(false, kSize, text);
        all += text;
    }
    // Setting the folder empties the cache even when the folder is the same. Without this the next
    // Get would return grown itself and the comparison would prove nothing; grown stays alive
    // through its shared pointer.
    FontAtlas::SetFontFolder(FontAtlas::fontFolder());  // every atlas goes
    const auto once = FontAtlas::Get(false, kSize, all);
    ASSERT_TRUE(grown && once);
    ASSERT_NE(grown, once);
    ASSERT_EQ(grown->image()->width, once->image()->width);
    ASSERT_EQ(grown->image()->height, once->image()->height);
    EXPECT_TRUE(grown->image()->pixels == once->image()->pixels);
    std::vector<char32_t> codes;
    // NextCodePoint moves i past the bytes it has read, so the loop has no step of its own.
    for (size_t i = 0; i < all.size();)
        codes.push_back(NextCodePoint(all, i));
    for (char32_t a : codes) {
        const Glyph &g = grown->glyph(a), &o = once->glyph(a);
        EXPECT_TRUE(g.x == o.x && g.y == o.y && g.w == o.w && g.h == o.h && g.left == o.left &&
                    g.top == o.top && g.advance == o.advance)
            << static_cast<uint32_t>(a);
        // Every ordered pair is compared, including characters that arrived with different texts,
        // such as T and W. Their kerning exists only if a rebuild adds pairs between old and new
        // characters.
        for (char32_t b : codes)
            EXPECT_EQ(grown->kerning(a, b), once->kerning(a, b))
                << static_cast<uint32_t>(a) << " " << static_cast<uint32_t>(b);
    }
    EXPECT_NE(grown->kerning(U'A', U'V'), 0);  // the face kerns it: the table is not all zero
}

// A face that cannot be read: one log line naming the file and why, labels stay empty, and the
// game goes on; the face reads again once it is back.
struct BadFontCase {
    // Also becomes part of the test name and of the temporary folder's name, so it must be unique
    // and fit for both.
    const char* name;
    // Makes what sits at DejaVuSans.ttf inside `folder` (the folder itself may be left absent).
    std::function<void(const std::filesystem::path& folder)> make;
    // The exact wording expected between the path and the end of the log line, compared in full
    // and not as a part.
    const char* reason;
    friend void PrintTo(const BadFontCase& c, std::ostream* os) { *os << c.name; }
};

// The font folder is static state shared by all tests, so the fixture remembers the good one in
// good_ and puts it back whatever the test did.
class BadFontTest : public TextTest, public testing::WithParamInterface<BadFontCase> {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        good_ = FontAtlas::fontFolder();
        // The process id and the case name keep test processes that run side by side out of each
        // other's folders. Anything left by an earlier run is removed, because MissingFolder needs
        // the folder to be absent.
        folder_ = std::filesystem::path(testing::TempDir()) /
                  ("sv_fonts_" + std::to_string(::getpid()) + "_" + GetParam().name);
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override {
        // The good folder is set again before the bad one is deleted, so no later label looks for
        // its font in a folder that is gone.
        FontAtlas::SetFontFolder(good_);
        std::filesystem::remove_all(folder_);
        TextTest::TearDown();
    }
    std::string good_;
    std::filesystem::path folder_;
};

TEST_P(BadFontTest, LogsOneLineNamingTheFileAndLabelsStayEmpty) {
    // The bad file has to be in place before the folder is set and the label asks for its mesh,
    // since that is when the font is read.
    GetParam().make(folder_);
    FontAtlas::SetFontFolder(folder_.string());
    Text& t = Label("Hi");
    EXPECT_TRUE(t.mesh().empty());
    // A new text makes the label ask for its atlas again. The failure must be remembered, or this
    // second try would log a second line and break the count below.
    t.setText("Again");
    EXPECT_TRUE(t.mesh().empty());
    std::vector<std::string> lines;
    for (const LogEntry& e : Log::Entries())
        if (e.text.find("cannot load font") != std::string::npos) lines.push_back(e.text);
    ASSERT_EQ(lines.size(), 1u);
    const std::string path = (folder_ / "DejaVuSans.ttf").string();
    EXPECT_EQ(lines[0], "ui: cannot load font " + path + ": " + GetParam().reason +
                            "; labels in it stay empty");

    FontAtlas::SetFontFolder(good_);
    t.setText("Back");
    // Four glyphs of four vertices: setting the folder also clears the remembered failure, so the
    // face is read again.
    EXPECT_EQ(t.mesh().size(), 16u);
}

// Creates the missing parent folders first, as an output stream does not. The stream is a
// temporary, so the file is flushed and closed by the time the function returns.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, BadFontTest,
    testing::Values(BadFontCase{"MissingFolder", [](const std::filesystem::path&) {},
                                "No such file or directory"},
                    BadFontCase{"FolderInItsPlace",
                                [](const std::filesystem::path& f) {
                                    // A folder bears the font's name, so the path exists and only
                                    // the attempt to use it as a file can fail.
                                    std::filesystem::create_directories(f / "DejaVuSans.ttf");
                                },
                                "Is a directory"},
                    // Sparse: the size alone must stop it, before a byte is read.
                    BadFontCase{"Oversized",
                                [](const std::filesystem::path& f) {
                                    // The file starts out empty and is then stretched: 40 << 20 is
                                    // 41943040 bytes, more than the limit of 33554432, which is 32
                                    // << 20.
                                    WriteFile(f / "DejaVuSans.ttf", "");
                                    std::filesystem::resize_file(f / "DejaVuSans.ttf",
                                                                 size_t{40} << 20);
                                },
                                "too large (41943040 bytes; the limit is 33554432)"},
                    BadFontCase{"NotAFont",
                                [](const std::filesystem::path& f) {
                                    WriteFile(f / "DejaVuSans.ttf", "this is not a font");
                                },
                                "Couldn't load font file"},
                    BadFontCase{
                        "Empty",
                        [](const std::filesystem::path& f) { WriteFile(f / "DejaVuSans.ttf", ""); },
                        "an empty file, not a font"},
                    // Opened without blocking, so no writer is waited for.
                    BadFontCase{"Fifo",
                                [](const std::filesystem::path& f) {
                                    // mkfifo does not create parent folders, so the folder must
                                    // exist first. A plain blocking open for reading would wait
                                    // here for a writer that does not come, and the test would
                                    // hang.
                                    std::filesystem::create_directories(f);
                                    ASSERT_EQ(::mkfifo((f / "DejaVuSans.ttf").c_str(), 0600), 0);
                                },
                                "not a regular file"}),
    testing::PrintToStringParamName());

TEST(Utf8Test, DecodesAndReplacesBadBytes) {
    // After "a" come a two-byte sequence, a three-byte one, the byte FF, which no UTF-8 text
    // contains, and a three-byte sequence cut short after two bytes. Each bad byte gives one
    // replacement of its own, hence three times 0xFFFD at the end.
    const std::string s = "a\xC3\xA9\xE2\x80\xA6\xFF\xE2\x80";
    std::u32string out;
    for (size_t i = 0; i < s.size();)
        out.push_back(NextCodePoint(s, i));
    EXPECT_EQ(out, (std::u32string{U'a', 0xE9, 0x2026, 0xFFFD, 0xFFFD, 0xFFFD}));
}

// --- pointer dispatch ---

// Counts the clicks of a button it adds.
struct Clicks {
    explicit Clicks(GameObject& go, Button& b) : button(&b) {
        // The listener captures this, so a Clicks must stay at its address and not be copied for
        // as long as the button can be clicked. The tests keep it as a local that lives to the end
        // of the test body.
        b.onClick.AddListener([this] { ++count; });
        (void)go;
    }
    Button* button;
    int count = 0;
};

// pos is the button's lower-left corner in reference pixels, counted from the bottom left of the
// parent. The label text is left empty, so the button's image is its only visible part.
GameObject& AddButtonAt(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size) {
    return UIBuild::AddButton(parent, name, {Anchor::BottomLeft, pos, size}, "", Color::White());
}

TEST_F(UITest, ButtonClicksOnlyOnReleaseInsideAfterPressInside) {
    GameObject& canvas = MakeCanvas();
    // Canvas rect (100..300, 100..200) from the bottom: window y 1080..1180.
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Clicks clicks(go, *go.GetComponent<Button>());
    go.GetComponent<Button>()->onClick.AddListener([] {});

    struct Case {
        const char* what;
        Vec2 down, up;
        int clicks;
    } cases[] = {
        {"inside to inside", {150, 1130}, {250, 1150}, 1},
        {"inside, released outside", {150, 1130}, {500, 600}, 0},
        {"outside, released inside", {500, 600}, {150, 1130}, 0},
        {"inside, dragged out and back", {150, 1130}, {160, 1140}, 1},
    };
    for (const Case& c : cases) {
        clicks.count = 0;
        Press(c.down.x, c.down.y);
        // The detour outside the button is chosen by the word "back" in the case's name, so
        // renaming that case would drop the step it is there to test.
        if (std::string(c.what).find("back") != std::string::npos) Drag(600, 100);
        // PointerUp takes no position: the release lands where the pointer was last seen, so the
        // pointer is moved there first.
        Drag(c.up.x, c.up.y);
        EXPECT_EQ(clicks.count, 0) << c.what << ": nothing before the release";
        Release();
        EXPECT_EQ(clicks.count, c.clicks) << c.what;
    }

    clicks.count = 0;
    // A quick tap can arrive whole between two frames. Dispatch must treat it as press and then
    // release, and not see only the final state of the pointer.
    Input::PointerDown(150, 1130);  // press and release within one frame
    Input::PointerUp();
    Frame();
    EXPECT_EQ(clicks.count, 1);

    go.GetComponent<Button>()->interactable = false;
    Tap(150, 1130);
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(UITest, ButtonHiddenBetweenPressAndReleaseDoesNotClick) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Clicks clicks(go, *go.GetComponent<Button>());
    Press(150, 1130);
    // The button is hidden while it holds the press. Showing it again after the release must not
    // bring the lost click back.
    go.SetActive(false);
    Release();
    go.SetActive(true);
    EXPECT_EQ(clicks.count, 0);
}

TEST_F(UITest, TopmostTargetTakesThePress) {
    GameObject& canvas = MakeCanvas();
    GameObject& under = AddButtonAt(canvas, "Under", {100, 100}, {200, 100});
    Clicks underClicks(under, *under.GetComponent<Button>());
    const Vec2 at{150, 1130};

    // A panel drawn after the button covers it and swallows the press.
    GameObject& panel = UIBuild::AddPanel(canvas, "Panel", Color{0, 0, 0, 0.5f});
    Tap(at.x, at.y);
    EXPECT_EQ(underClicks.count, 0);
    // RaycastAt counts y from the bottom, unlike the pointer calls, so 1130 becomes 150. The panel
    // has no button, yet it is the hit, and that is why the press goes no further.
    EXPECT_EQ(UI::RaycastAt({at.x, 1280 - at.y}), &panel);

    // A button on the panel is above it.
    GameObject& over = AddButtonAt(panel, "Over", {100, 100}, {200, 100});
    Clicks overClicks(over, *over.GetComponent<Button>());
    Tap(at.x, at.y);
    EXPECT_EQ(overClicks.count, 1);
    EXPECT_EQ(underClicks.count, 0);

    // Hidden panels block nothing; an image that is not a raycast target blocks nothing.
    panel.SetActive(false);
    GameObject& deco = UIBuild::AddImage(canvas, "Deco", {Anchor::BottomLeft, {0, 0}, {720, 1280}},
                                         Color::White());
    // The image covers the whole screen and is drawn last, so only this flag lets the press
    // through to the button beneath.
    deco.GetComponent<Image>()->raycastTarget = false;
    Tap(at.x, at.y);
    EXPECT_EQ(underClicks.count, 1);

    // A higher sortingOrder canvas lies above, whatever the creation order.
    GameObject& back = MakeCanvas("Back", -1);
    GameObject& backBtn = AddButtonAt(back, "BackBtn", {100, 100}, {200, 100});
    Clicks backClicks(backBtn, *backBtn.GetComponent<Button>());
    Tap(at.x, at.y);
    EXPECT_EQ(underClicks.count, 2);
    EXPECT_EQ(backClicks.count, 0);
    // The order is changed on a live canvas and has to count from the next press on: 5 beats the 0
    // of the first canvas, where -1 lost to it.
    back.GetComponent<Canvas>()->sortingOrder = 5;
    Tap(at.x, at.y);
    EXPECT_EQ(backClicks.count, 1);
    EXPECT_EQ(underClicks.count, 2);
}

TEST_F(UITest, PressOnALabelGoesToItsButton) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = UIBuild::AddButton(canvas, "Btn", {Anchor::Center, {0, 0}, {300, 100}},
                                        "Start", Color::White());
    GameObject& label = go.AddChild("Icon");  // a raycast image child, like a slider's handle
    // Without insets the child covers the whole button, so the image on it is what the press hits
    // first. The child has no handler of its own, and the press must climb to the button above it.
    RectTransform::Of(label).Stretch();
    label.AddComponent<Image>();
    Clicks clicks(go, *go.GetComponent<Button>());
    Tap(360, 640);
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(UITest, PointerScalesWithTheCanvas) {
    Screen::SetSize(1080, 1920);  // scale 1.5
    GameObject& canvas = MakeCanvas();
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Clicks clicks(go, *go.GetComponent<Button>());
    Tap(140, 1920 - 140);  // reference (93, 93): outside
    EXPECT_EQ(clicks.count, 0);
    Tap(160, 1920 - 160);  // reference (107, 107): inside
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(UITest, PressedAndHoverTintTheButtonImage) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Button& b = *go.GetComponent<Button>();
    Image& img = *go.GetComponent<Image>();
    DrawList list;
    // The list is built before the tint is read, so the colour seen is the one that belongs to the
    // frame just drawn.
    auto tint = [&] {
        list.Clear();
        UI::BuildDrawList(list);
        return img.tint();
    };
    Drag(150, 1130);
    EXPECT_EQ(tint(), b.highlightedColor);
    Press(150, 1130);
    EXPECT_EQ(tint(), b.pressedColor);
    // The pointer is still down but off the button, so the button shows its normal colour although
    // it keeps the press until the release.
    Drag(600, 100);
    EXPECT_EQ(tint(), b.normalColor);
    Release();
    b.interactable = false;
    EXPECT_EQ(tint(), b.disabledColor);
}

TEST_F(UITest, HoverLightensAndPressDarkensAndLowersTheButtonPlainly) {
    Screen::SetSize(1080, 1920);  // scale 1.5
    GameObject& canvas = MakeCanvas();
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Button& b = *go.GetComponent<Button>();
    // Art in two colours, the right half see-through.
    auto art = std::make_shared<Bitmap>(2, 1);
    // One opaque and one fully transparent pixel of the same colour: the wash has to copy the
    // alpha of the art but not its colour.
    art->pixels = {{40, 90, 200, 255}, {40, 90, 200, 0}};
    go.GetComponent<Image>()->sprite = Sprite{art};
    // The button's top edge is 200 reference pixels above the bottom, which is 300 at scale 1.5.
    // Its left edge at 100 becomes 150.
    const Vec2 atRest{150, 1920 - 300};  // the button's top-left on screen
    struct Look {
        size_t quads;
        Vec2 topLeft;
        Color32 first, last;
        std::shared_ptr<const Bitmap> lastImage;
    };
    auto look = [&] {
        DrawList list;
        UI::BuildDrawList(list);
        // There are four vertices to a quad. The first vertex belongs to the button's own image;
        // the last vertex and the last batch belong to whatever is drawn on top, which while
        // hovering is the wash.
        return Look{list.vertices.size() / 4, list.vertices[0].position, list.vertices[0].color,
                    list.vertices.back().color, list.batches.back().image};
    };
    const Look rest = look();
    EXPECT_EQ(rest.quads, 1u);
    EXPECT_EQ(rest.topLeft, atRest);

    // In reference pixels this is (200, 146.7), inside the button's 100 to 300 by 100 to 200.
    Drag(300, 1700);  // hovering
    const Look hover = look();
    EXPECT_EQ(hover.quads, 2u) << "a wash over the image";
    EXPECT_EQ(hover.first, rest.first) << "the art itself is not darkened";
    EXPECT_EQ(hover.last.a, static_cast<uint8_t>(std::lround(255 * b.highlightedWash)));
    EXPECT_GE(b.highlightedWash, 0.15f) << "plainly visible";
    // The wash is the art's own shape in white: nothing lands where the art is see-through.
    ASSERT_TRUE(hover.lastImage);
    EXPECT_EQ(hover.lastImage->pixels,
              (std::vector<Color32>{{255, 255, 255, 255}, {255, 255, 255, 0}}));

    Press(300, 1700);
    const Look pressed = look();
    // The wash goes away while the button is pressed, so the darkened art is not lightened again.
    EXPECT_EQ(pressed.quads, 1u);
    EXPECT_LE(pressed.first.r, 170) << "darkened plainly: " << int(pressed.first.r);
    // Screen y grows downwards, so a positive shift lowers the button. The shift is given in
    // reference pixels and is therefore multiplied by the canvas scale of 1.5.
    EXPECT_EQ(pressed.topLeft, (atRest + Vec2{0, b.pressedShift * 1.5f})) << "lowered, scaled";
    Release();
}

TEST_F(UITest, ALiftedFingerLeavesNoHoverTint) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = AddButtonAt(canvas, "Btn", {100, 100}, {200, 100});
    Button& b = *go.GetComponent<Button>();
    Clicks clicks(go, b);
    DrawList list;
    Press(150, 1130);
    Input::PointerUp();
    // Both events fall within one frame. The release must be dispatched at the last position
    // before the pointer counts as gone; in the other order the click would be lost.
    Input::PointerLeft();  // as a finger's release reports it
    Frame();
    EXPECT_EQ(clicks.count, 1) << "the release still lands where the finger lifted";
    Frame();
    UI::BuildDrawList(list);
    EXPECT_EQ(go.GetComponent<Image>()->tint(), b.normalColor);
}

// --- submit ---

TEST_F(UITest, SubmitPressesTheTopmostPrimaryButtonInReach) {
    GameObject& canvas = MakeCanvas();
    GameObject& menu = AddButtonAt(canvas, "Menu", {100, 100}, {200, 100});
    GameObject& plain = AddButtonAt(canvas, "Plain", {400, 100}, {200, 100});
    Clicks menuClicks(menu, *menu.GetComponent<Button>());
    Clicks plainClicks(plain, *plain.GetComponent<Button>());
    menu.GetComponent<Button>()->primary = true;
    // The pad button is let go and one more frame run, so that the next submit counts as a new
    // press and not as the same one still held.
    auto submit = [] {
        Input::PadButtonDown("a");
        Frame();
        Input::PadButtonUp("a");
        Frame();
    };
    submit();
    EXPECT_EQ(menuClicks.count, 1);
    EXPECT_EQ(plainClicks.count, 0) << "only primary buttons";

    // A panel over the menu, with a primary of its own: that one is on top.
    GameObject& panel = UIBuild::AddPanel(canvas, "Panel", Color{0, 0, 0, 0.5f});
    GameObject& ok = AddButtonAt(panel, "Ok", {300, 600}, {200, 100});
    Clicks okClicks(ok, *ok.GetComponent<Button>());
    // Both this button and the one in the menu are primary now. The one on the covering panel has
    // to win, and exactly one of them may fire per press.
    ok.GetComponent<Button>()->primary = true;
    submit();
    EXPECT_EQ(okClicks.count, 1);
    EXPECT_EQ(menuClicks.count, 1);

    // A panel with no primary hides the ones beneath it: submit presses nothing.
    GameObject& plainPanel = UIBuild::AddPanel(canvas, "PlainPanel", Color{0, 0, 0, 0.5f});
    GameObject& plainOk = AddButtonAt(plainPanel, "PlainOk", {300, 600}, {200, 100});
    Clicks plainOkClicks(plainOk, *plainOk.GetComponent<Button>());
    submit();
    EXPECT_EQ(plainOkClicks.count, 0);
    EXPECT_EQ(okClicks.count, 1);
    EXPECT_EQ(menuClicks.count, 1);
    // The direct call reports through its result that it found nothing to press, which the pad
    // route above can show only by the unchanged counts.
    EXPECT_FALSE(UI::PressPrimary());

    // Once the panels go, the menu's primary is in reach again; not while it is disabled.
    plainPanel.SetActive(false);
    panel.SetActive(false);
    // The menu button is uncovered again but disabled: being primary and on top is not enough to
    // be pressed.
    menu.GetComponent<Button>()->interactable = false;
    submit();
    EXPECT_EQ(menuClicks.count, 1);
    menu.GetComponent<Button>()->interactable = true;
    submit();
    EXPECT_EQ(menuClicks.count, 2);
}

// --- toggles and sliders ---

TEST_F(UITest, ToggleFlipsOnClickAndFiresOncePerChange) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = UIBuild::AddToggle(canvas, "Music", {Anchor::BottomLeft, {100, 100}, {80, 80}},
                                        false, Color::White(), Color::Black());
    Toggle& t = *go.GetComponent<Toggle>();
    std::vector<bool> events;
    t.onValueChanged.AddListener([&](bool on) { events.push_back(on); });
    // AddToggle names its mark "Checkmark". The toggle shows its state by switching this object on
    // and off, so activeSelf tells what the player sees.
    GameObject& check = go.transform().Find("Checkmark")->gameObject();
    EXPECT_FALSE(check.activeSelf());

    // The point lies 140 from the left and 1280 - 1140 = 140 from the bottom, the middle of the 80
    // x 80 box at (100, 100).
    Tap(140, 1140);
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(check.activeSelf());
    Tap(140, 1140);
    EXPECT_FALSE(check.activeSelf());
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    t.setIsOn(false);  // no change, no event
    // Changes the state and the mark but must stay silent. The event list at the end would show an
    // extra true otherwise.
    t.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check.activeSelf());
    std::string error;
    // A script asks for a state, not for a flip: the call succeeds when the toggle is there
    // already, without an event. The three calls together add just one false.
    EXPECT_TRUE(UI::SetToggleByName("Music", true, error));  // already on
    EXPECT_TRUE(UI::SetToggleByName("Music", false, error));
    EXPECT_TRUE(UI::SetToggleByName("Music", false, error));
    EXPECT_EQ(events, (std::vector<bool>{true, false, false}));
}

TEST_F(UITest, SliderFollowsTheDragAndFiresOncePerChange) {
    GameObject& canvas = MakeCanvas();
    // Track from x 120 to 520 (handle slide area inset by half the 40-pixel handle).
    GameObject& go =
        UIBuild::AddSlider(canvas, "Volume", {Anchor::BottomLeft, {100, 100}, {440, 40}}, 0, 1,
                           0.5f, Color::Black(), Color::White(), Color::White());
    Slider& s = *go.GetComponent<Slider>();
    std::vector<float> events;
    s.onValueChanged.AddListener([&](float v) { events.push_back(v); });

    // The track is 440 - 40 = 400 wide and starts at 120, so x = 220 gives (220 - 120) / 400 =
    // 0.25. The press itself sets the value; no movement is needed.
    Press(220, 1160);  // a quarter along the track
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
    Drag(220, 1150);  // same x: no new value, no event
    Drag(420, 1200);  // three quarters, off the bar vertically: still dragging
    Drag(900, 1200);  // beyond the end: clamped
    // x = 900 would give 1.95 and is clamped to 1. This step clamps to the same 1, so it is no
    // change and fires nothing.
    Drag(950, 1200);
    Release();
    Drag(120, 1160);  // moves without a press change nothing
    EXPECT_EQ(events, (std::vector<float>{0.25f, 0.75f, 1.0f}));

    RectTransform& fill = *s.fillRect;
    RectTransform& handle = *s.handleRect;
    // The slider shows its value through anchors: the fill's right anchor and both handle anchors
    // stand at the value's share of the track. They therefore follow a resized slider without
    // further work.
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 1.0f);
    s.setValue(0.2f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.2f);
    EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.2f);

    events.clear();
    std::string error;
    // The value was 0.2, so clamping 3 to 1 is a change and fires once. The next call finds 1
    // already set and still reports success, but fires nothing.
    EXPECT_TRUE(UI::SetSliderByName("Volume", 3.0f, error));  // clamped to the range
    EXPECT_TRUE(UI::SetSliderByName("Volume", 1.0f, error));  // the same value again
    // NaN cannot be clamped into the range, so the call is refused with a message and no event
    // goes out.
    EXPECT_FALSE(UI::SetSliderByName("Volume", std::nanf(""), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(events, (std::vector<float>{1.0f}));
}

TEST_F(UITest, WidgetsWiredAfterWakingShowTheirStateFromTheirFirstFrame) {
    GameObject& canvas = MakeCanvas();
    GameObject& tog = canvas.AddChild("Toggle");
    Toggle& t = tog.AddComponent<Toggle>();  // live already: Awake has run
    GameObject& check = tog.AddChild("Checkmark");
    t.graphic = check;
    GameObject& sld = canvas.AddChild("Slider");
    Slider& s = sld.AddComponent<Slider>();
    // The value is set while fillRect is still unset, so there is nothing to move yet. The slider
    // has to keep it and apply it once the part is wired.
    s.SetValueWithoutNotify(0.3f);
    GameObject& fill = sld.AddChild("Fill");
    s.fillRect = RectTransform::Of(fill);
    // Starts the behaviours added above without running a whole frame. By now graphic and fillRect
    // are set, so the mark is hidden and the fill moved here, which Awake came too early to do.
    Runtime::Get().StartNewBehaviours();
    EXPECT_FALSE(check.activeSelf());
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 0.3f);
}

TEST(SliderTest, ValueKeepsToTheRange) {
    Slider s;
    struct Case {
        float min, max, set, expected;
        bool whole;
    } cases[] = {{0, 1, 0.5f, 0.5f, false}, {0, 1, -1, 0, false}, {0, 1, 2, 1, false},
                 {0, 10, 3.6f, 4, true},    {1, 0, 2, 1, false},  {5, 5, 1, 5, false}};
    for (const Case& c : cases) {
        // The range and the rounding are set before the value, since both shape the result: 3.6
        // becomes 4 with whole numbers. With min 1 above max 0 the result is the minimum, 1.
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.SetValueWithoutNotify(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }
    s.wholeNumbers = false;
    s.minValue = 0;
    s.maxValue = 1;
    s.SetValueWithoutNotify(0.8f);
    // Nothing sets the value again after this, so value() has to apply the current range when it
    // is read: the stored 0.8 comes back as 0.5.
    s.maxValue = 0.5f;  // the range shrank under the value
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
}

// --- script drivers ---

TEST_F(UITest, ScriptDriversFindActiveObjectsAndReportWhatIsMissing) {
    GameObject& canvas = MakeCanvas();
    GameObject& btn = AddButtonAt(canvas, "StartBtn", {0, 0}, {10, 10});
    Clicks clicks(btn, *btn.GetComponent<Button>());
    UIBuild::AddLabel(canvas, "Title", {}, "Sky");
    GameObject& hidden = AddButtonAt(canvas, "Hidden", {0, 0}, {10, 10});
    hidden.SetActive(false);

    std::string error;
    EXPECT_TRUE(UI::ClickByName("StartBtn", error));
    EXPECT_EQ(clicks.count, 1);

    // Each call has to return false and name the cause. A hidden object gets the same message as a
    // missing one, because the search covers active objects only.
    for (auto [name, call, mentions] :
         std::vector<std::tuple<std::string, std::function<bool(std::string&)>, std::string>>{
             {"missing", [](std::string& e) { return UI::ClickByName("Nope", e); },
              "no active object named 'Nope'"},
             {"inactive", [](std::string& e) { return UI::ClickByName("Hidden", e); },
              "no active object named 'Hidden'"},
             {"no button", [](std::string& e) { return UI::ClickByName("Title", e); },
              "has no button"},
             {"no toggle", [](std::string& e) { return UI::SetToggleByName("StartBtn", true, e); },
              "has no toggle"},
             {"no slider", [](std::string& e) { return UI::SetSliderByName("StartBtn", 0.5f, e); },
              "has no slider"},
         }) {
        std::string e;
        EXPECT_FALSE(call(e)) << name;
        EXPECT_NE(e.find(mentions), std::string::npos) << name << ": " << e;
    }
    // Disabled buttons refuse a script's click as they refuse a pointer's, so a script cannot get
    // further than a player could.
    btn.GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(UI::ClickByName("StartBtn", error));
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(UITest, FailingListenerEndsOnlyItself) {
    GameObject& canvas = MakeCanvas();
    GameObject& btn = AddButtonAt(canvas, "Btn", {0, 0}, {10, 10});
    Button& b = *btn.GetComponent<Button>();
    int after = 0;
    // The failing listener is added first, so the count of the second shows that the calls go on
    // after an exception. The click itself still reports success.
    b.onClick.AddListener([] { throw std::runtime_error("handler broke"); });
    b.onClick.AddListener([&] { ++after; });
    std::string error;
    EXPECT_TRUE(UI::ClickByName("Btn", error));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(LogMentions("handler broke"));
}

// --- overlay geometry ---

TEST_F(UITest, DrawListHasCanvasesInSortingOrderInScreenPixels) {
    // The canvas with the higher order is made first. If creation order decided, its image would
    // come first in the list and the checks below would fail.
    GameObject& top = MakeCanvas("Top", 2);
    GameObject& bottom = MakeCanvas("Bottom", 1);
    UIBuild::AddImage(top, "TopImg", {Anchor::BottomLeft, {10, 20}, {100, 50}}, Color{1, 0, 0, 1});
    GameObject& bar = UIBuild::AddImage(bottom, "Bar", {Anchor::BottomLeft, {0, 0}, {200, 10}},
                                        Color{0, 1, 0, 1});
    bar.GetComponent<Image>()->fillMethod = FillMethod::Horizontal;
    bar.GetComponent<Image>()->setFillAmount(0.5f);
    UIBuild::AddLabel(bottom, "Label", {Anchor::Center, {0, 0}, {400, 100}}, "OK");

    DrawList list;
    UI::BuildDrawList(list);
    ASSERT_EQ(list.vertices.size(), 4u * 4u);  // bar, two glyphs, then the top canvas's image
    // The bar: half of 200 wide, on the screen's bottom edge (origin top-left).
    EXPECT_EQ(list.vertices[0].position, (Vec2{0, 1270}));
    // Corner 2 is the bottom right. The fill cuts the 200 wide bar at 100 and u at 0.5, while the
    // height of 10 spans 1270 to 1280.
    EXPECT_EQ(list.vertices[2].position, (Vec2{100, 1280}));
    EXPECT_FLOAT_EQ(list.vertices[2].uv.x, 0.5f);
    EXPECT_EQ(list.vertices[0].color, (Color32{0, 255, 0, 255}));
    // Glyphs are near the screen's centre, on whole pixels.
    for (int i = 4; i < 12; ++i) {
        EXPECT_NEAR(list.vertices[i].position.x, 360, 40);
        EXPECT_NEAR(list.vertices[i].position.y, 640, 30);
    }
    // Glyphs are sampled from an atlas, so a position between pixels would blur them; the centred
    // text has to be rounded to whole pixels.
    EXPECT_EQ(list.vertices[4].position.x, std::round(list.vertices[4].position.x));
    // The top canvas's image is last.
    EXPECT_EQ(list.vertices[12].position, (Vec2{10, 1210}));
    // Vertices 12 to 15 are the top canvas's image. Its lower edge is 20 from the bottom and it is
    // 50 high, so its top is at 1280 - 70 = 1210.
    EXPECT_EQ(list.vertices[12].color, (Color32{255, 0, 0, 255}));
    for (const DrawBatch& b : list.batches)
        EXPECT_EQ(b.layer, kUiLayer);
    // The renderer sorts batches by order, so the position in the list is not enough: the upper
    // canvas needs the greater value too.
    EXPECT_LT(list.batches.front().order, list.batches.back().order);
}

TEST_F(UITest, InactiveAndDisabledPartsDrawNothing) {
    GameObject& canvas = MakeCanvas();
    GameObject& hidden = UIBuild::AddPanel(canvas, "Hidden", Color::White());
    hidden.SetActive(false);
    UIBuild::AddPanel(canvas, "Off", Color::White()).GetComponent<Image>()->setEnabled(false);
    // Active and enabled but fully transparent: it is left out of the list instead of being drawn
    // without effect.
    UIBuild::AddPanel(canvas, "Clear", Color{1, 1, 1, 0});
    DrawList list;
    UI::BuildDrawList(list);
    EXPECT_TRUE(list.vertices.empty());
    canvas.GetComponent<Canvas>()->setEnabled(false);
    // The hidden panel is switched on so that there would be something to draw. Only the disabled
    // canvas can then account for the empty list.
    hidden.SetActive(true);
    UI::BuildDrawList(list);
    EXPECT_TRUE(list.vertices.empty());
}

}  // namespace
}  // namespace sv
