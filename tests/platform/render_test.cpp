// The renderer: the camera's screen/world mapping, sprite quads posed by the full 3D
// transform, draw order, overlay passes, textures and off-screen frames.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/png.h"
#include "platform/render/posed_cache.h"
#include "platform/render/renderer.h"
#include "platform/render/run_batcher.h"
#include "platform/render/software_path.h"
#include "platform/render/surface_blit.h"
#include "platform/render/texture_cache.h"
#include "support/temp_path.h"

namespace sv {
namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

std::shared_ptr<const Bitmap> Solid(int w, int h, Color32 c = {255, 255, 255, 255}) {
    return std::make_shared<const Bitmap>(w, h, c);
}

// An off-screen target drawn by SDL's software renderer, freed with its scope (also when an
// assertion ends the test early).
struct SoftwareTarget {
    SoftwareTarget(int w, int h, uint32_t format = SDL_PIXELFORMAT_RGBA32)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {}
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
        Screen::SetSize(540, 960);
        GameObject& cam = GameObject::Create("Main Camera");
        cam.setTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        Renderer::Attach(nullptr);
        Runtime::Reset();
        Screen::SetDesignSize(0, 0);
        Screen::SetSize(540, 960);
        Screen::ClearSafeArea();
    }

    // A sprite of `px` x `px` image pixels at 100 pixels per unit.
    SpriteRenderer& AddSprite(const std::string& name, Vec3 pos, Color32 color = kRed, int px = 100,
                              std::shared_ptr<const Bitmap> image = nullptr) {
        GameObject& go = GameObject::Create(name);
        go.transform().setPosition(pos);
        Sprite s;
        s.image = image ? image : Solid(px, px, color);
        return go.AddComponent<SpriteRenderer>(s);
    }

    static DrawList Build() {
        DrawList list;
        Renderer::BuildDrawList(list);
        return list;
    }

    static Color32 PixelAtWorld(const Bitmap& frame, const Camera& cam, Vec3 world) {
        Vec3 s = cam.WorldToScreenPoint(world);
        return frame.at(static_cast<int>(s.x), Screen::height() - 1 - static_cast<int>(s.y));
    }

    Camera* camera = nullptr;
};

// The software rasteriser's triangle path interpolates texels, so colours may be off by a few.
testing::AssertionResult Near(Color32 got, Color32 want) {
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    if (d(got.r, want.r) <= 8 && d(got.g, want.g) <= 8 && d(got.b, want.b) <= 8 &&
        d(got.a, want.a) <= 8)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
           << "), want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
           << int(want.a) << ")";
}

// --- the camera's mapping ---------------------------------------------------------------

TEST_F(RenderTest, ScreenAndWorldMapAtPhoneSizes) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{540, 960}, Case{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetSize(c.w, c.h);
        const float halfW = 6.4f * c.w / c.h;  // the view is 12.8 units tall
        struct Point {
            Vec3 screen, world;
        };
        for (Point p :
             {Point{{0, 0}, {-halfW, -6.4f}}, Point{{float(c.w), float(c.h)}, {halfW, 6.4f}},
              Point{{float(c.w), 0}, {halfW, -6.4f}}, Point{{c.w / 2.0f, c.h / 2.0f}, {0, 0}}}) {
            Vec3 w = camera->ScreenToWorldPoint(p.screen);
            EXPECT_NEAR(w.x, p.world.x, 1e-4f);
            EXPECT_NEAR(w.y, p.world.y, 1e-4f);
            Vec3 s = camera->WorldToScreenPoint(p.world);
            EXPECT_NEAR(s.x, p.screen.x, 1e-2f);
            EXPECT_NEAR(s.y, p.screen.y, 1e-2f);
        }
    }
}

TEST_F(RenderTest, SafeAreaIsTheWholeScreenUnlessSetAndNeverLeavesIt) {
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 540, 960}));
    Screen::SetSafeArea({0, 48, 540, 840});  // a notch above, a gesture bar below
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 48, 540, 840}));
    Screen::SetSize(400, 800);  // the window shrank under it: clipped, not outside
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 48, 400, 752}));
    Screen::SetSafeArea({-10, 900, 50, 50});  // wholly off the screen: nothing is safe
    EXPECT_EQ(Screen::safeArea().width * Screen::safeArea().height, 0);
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 400, 800}));
}

// --- the letterboxed view ---

struct ViewCase {
    const char* name;
    int windowW, windowH, designW, designH;
    ScreenRect view;  // in window pixels, origin bottom-left
    friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenViewTest : public RenderTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ScreenViewTest, KeepsTheDesignsShapeCentredInTheWindow) {
    const ViewCase& c = GetParam();
    Screen::SetDesignSize(c.designW, c.designH);
    Screen::SetSize(c.windowW, c.windowH);
    EXPECT_EQ(Screen::view(), c.view);
    EXPECT_EQ(Screen::width(), c.view.width);
    EXPECT_EQ(Screen::height(), c.view.height);
    EXPECT_EQ(Screen::windowWidth(), c.windowW);
    EXPECT_EQ(Screen::windowHeight(), c.windowH);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenViewTest,
    ::testing::Values(
        ViewCase{"NoDesignFillsTheWindow", 1280, 720, 0, 0, {0, 0, 1280, 720}},
        ViewCase{"SameShapeNoBars", 540, 960, 720, 1280, {0, 0, 540, 960}},
        // 720 * 9 / 16 = 405; the odd spare pixel goes to the right bar.
        ViewCase{"LandscapeBarsLeftAndRight", 1280, 720, 720, 1280, {437, 0, 405, 720}},
        ViewCase{"TallPhoneBarsAboveAndBelow", 1080, 2340, 720, 1280, {0, 210, 1080, 1920}},
        ViewCase{"RoundsToTheNearestPixel", 1000, 1000, 720, 1280, {218, 0, 563, 1000}},
        ViewCase{"TinyWindowKeepsAPixel", 1, 1, 720, 1280, {0, 0, 1, 1}},
        ViewCase{"NoWindowSizeIsNoView", 0, 960, 720, 1280, {0, 0, 0, 960}}),
    ::testing::PrintToStringParamName());

TEST_F(RenderTest, WindowPointsMapIntoTheViewAndBack) {
    Screen::SetDesignSize(720, 1280);
    Screen::SetSize(1280, 720);  // the view: window x 437..842, the whole height
    struct Point {
        Vec2 window, screen;
    };
    for (Point p : {Point{{437, 720}, {0, 0}}, Point{{842, 0}, {405, 720}},
                    Point{{640, 360}, {203, 360}}, Point{{10, 700}, {-427, 20}}}) {
        EXPECT_EQ(Screen::FromWindow(p.window), p.screen);
        EXPECT_EQ(Screen::ToWindow(p.screen), p.window);
    }
    const Vec2 bar = Screen::FromWindow({1200, 100});
    EXPECT_GT(bar.x, Screen::width()) << "a point in a bar lies outside the view";
}

TEST_F(RenderTest, SafeAreaIsSetInWindowPixelsAndReadInsideTheView) {
    Screen::SetDesignSize(720, 1280);
    Screen::SetSize(1280, 720);
    Screen::SetSafeArea({0, 0, 1280, 700});  // a status bar along the landscape top edge
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 405, 700}));
    Screen::SetSafeArea({500, 30, 780, 690});  // a notch over part of the view
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{63, 30, 342, 690}));
    Screen::ClearSafeArea();
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 405, 720}));
}

TEST_F(RenderTest, SizeChangesCountOnlyWhenTheViewChangesSize) {
    Screen::SetDesignSize(720, 1280);
    Screen::SetSize(540, 960);
    const unsigned long before = Screen::sizeChanges();
    Screen::SetSize(600, 960);  // wider: bars, the same view
    EXPECT_EQ(Screen::sizeChanges(), before);
    Screen::SetSize(600, 1000);
    EXPECT_EQ(Screen::sizeChanges(), before + 1);
}

TEST_F(RenderTest, LetterboxedFrameHasBlackBarsAndNothingSpillsIntoThem) {
    Screen::SetDesignSize(720, 1280);
    Screen::SetSize(1280, 720);  // the view: 405 x 720 at window x 437
    camera->backgroundColor = {0, 0, 1, 1};
    // Three units wide across the view's right edge (the view is 7.2 units wide).
    AddSprite("s", {3.6f, 0, 0}, kRed, 300);
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
    const Color32 kBlack{0, 0, 0, 255};
    EXPECT_EQ(frame.at(10, 360), kBlack) << "left bar";
    EXPECT_EQ(frame.at(438, 10), kBlue) << "the view's first column";
    EXPECT_EQ(frame.at(840, 360), kRed) << "the sprite up to the view's edge";
    EXPECT_EQ(frame.at(843, 360), kBlack) << "and not past it";
    EXPECT_EQ(frame.at(1270, 360), kBlack) << "right bar";
}

TEST_F(RenderTest, SpriteLandsWhereTheCameraSeesIt) {
    AddSprite("s", {1, 2, 0});  // 1 x 1 unit
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        const float ppu = h / 12.8f;
        DrawList list = Build();
        ASSERT_EQ(list.vertices.size(), 4u);
        const DrawVertex* q = list.vertices.data();
        // Window pixels: origin top-left, y down; world y up.
        EXPECT_NEAR(q[0].position.x, w / 2.0f + 0.5f * ppu, 0.01f);
        EXPECT_NEAR(q[0].position.y, h / 2.0f - 2.5f * ppu, 0.01f);
        EXPECT_NEAR(q[2].position.x, w / 2.0f + 1.5f * ppu, 0.01f);
        EXPECT_NEAR(q[2].position.y, h / 2.0f - 1.5f * ppu, 0.01f);
    }
}

// --- the quad follows the 3D pose -----------------------------------------------------------

TEST_F(RenderTest, QuadTurnsWithTheFullRotation) {
    struct Case {
        const char* name;
        Vec3 euler;
        float width, height;  // screen extent, in units of the unrotated side
        int topLeftX,
            topLeftY;  // where the image's top-left corner went: -1 left/top, +1 right/bottom
    };
    const Case cases[] = {
        {"unrotated", {0, 0, 0}, 1, 1, -1, -1},
        {"y 60: narrower", {0, 60, 0}, 0.5f, 1, -1, -1},
        {"y 90: edge on", {0, 90, 0}, 0, 1, 0, -1},
        {"y 180: mirrored", {0, 180, 0}, 1, 1, +1, -1},
        {"x 180: upside down", {180, 0, 0}, 1, 1, -1, +1},
        {"z 90: quarter turn", {0, 0, 90}, 1, 1, -1, +1},
        {"z 180: flipped", {0, 0, 180}, 1, 1, +1, +1},
    };
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0});
    const float side = 960 / 12.8f;  // one unit in pixels
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr.transform().setEulerAngles(c.euler);
        DrawList list = Build();
        ASSERT_EQ(list.vertices.size(), 4u);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const DrawVertex& v : list.vertices) {
            minX = std::min(minX, v.position.x), maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y), maxY = std::max(maxY, v.position.y);
        }
        EXPECT_NEAR(maxX - minX, c.width * side, 0.05f);
        EXPECT_NEAR(maxY - minY, c.height * side, 0.05f);
        const Vec2 tl = list.vertices[0].position - Vec2{270, 480};
        auto sign = [](float v) { return std::fabs(v) < 0.05f ? 0 : (v < 0 ? -1 : 1); };
        EXPECT_EQ(sign(tl.x), c.topLeftX);
        EXPECT_EQ(sign(tl.y), c.topLeftY);
        EXPECT_EQ(list.vertices[0].uv, (Vec2{0, 0}));  // the image's top-left texel
    }
}

TEST_F(RenderTest, ChildSpriteFollowsItsParentsPose) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().setPosition({2, 0, 0});
    parent.transform().setLocalScale({2, 2, 1});
    parent.transform().setEulerAngles({0, 0, 90});
    GameObject& child = parent.AddChild("child");
    child.transform().setLocalPosition({1, 0, 0});  // world (2, 2): turned and scaled
    Sprite s;
    s.image = Solid(100, 100);
    child.AddComponent<SpriteRenderer>(s);
    DrawList list = Build();
    ASSERT_EQ(list.vertices.size(), 4u);
    Vec2 centre = (list.vertices[0].position + list.vertices[2].position) * 0.5f;
    const float ppu = 960 / 12.8f;
    EXPECT_NEAR(centre.x, 270 + 2 * ppu, 0.05f);
    EXPECT_NEAR(centre.y, 480 - 2 * ppu, 0.05f);
    EXPECT_NEAR(std::fabs(list.vertices[2].position.x - list.vertices[0].position.x), 2 * ppu,
                0.05f);
}

TEST_F(RenderTest, FlipAndRegionChooseTheTexels) {
    auto sheet = Solid(200, 100);
    struct Case {
        bool flipX, flipY;
        Vec2 topLeftUv, bottomRightUv;
    };
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0}, kRed, 0, sheet);
    sr.sprite.x = 100;  // the right half of the sheet
    sr.sprite.w = 100;
    for (Case c : {Case{false, false, {0.5f, 0}, {1, 1}}, Case{true, false, {1, 0}, {0.5f, 1}},
                   Case{false, true, {0.5f, 1}, {1, 0}}}) {
        sr.flipX = c.flipX;
        sr.flipY = c.flipY;
        DrawList list = Build();
        ASSERT_EQ(list.vertices.size(), 4u);
        EXPECT_EQ(list.vertices[0].uv, c.topLeftUv);
        EXPECT_EQ(list.vertices[2].uv, c.bottomRightUv);
    }
}

// --- what is drawn, and in which order ----------------------------------------------------

TEST_F(RenderTest, OnlyEnabledSpritesOnActiveObjectsDraw) {
    SpriteRenderer& a = AddSprite("a", {0, 0, 0});
    SpriteRenderer& b = AddSprite("b", {1, 0, 0});
    SpriteRenderer& c = AddSprite("c", {-1, 0, 0});
    AddSprite("offscreen", {50, 0, 0});
    AddSprite("clear", {0, 1, 0}).color.a = 0;
    EXPECT_EQ(Build().vertices.size(), 12u);

    a.setEnabled(false);
    b.gameObject().SetActive(false);
    Destroy(c.gameObject());
    RunFrame(1.0f / 60);
    EXPECT_EQ(Build().vertices.size(), 0u);

    a.setEnabled(true);
    b.gameObject().SetActive(true);
    EXPECT_EQ(Build().vertices.size(), 8u);
}

TEST_F(RenderTest, HigherSortingOrderDrawsOnTopWhateverTheCreationOrder) {
    struct Case {
        int red, green, blue;
        Color32 expected;
    };
    const Case cases[] = {
        {0, 1, 2, kBlue},
        {2, 1, 0, kRed},
        {-5, 7, 3, kGreen},
        {1, 1, 1, kBlue},  // a tie: the one enabled last is on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue);
        SetUp();
        AddSprite("red", {0, 0, 0}, kRed).sortingOrder = c.red;
        AddSprite("green", {0, 0, 0}, kGreen).sortingOrder = c.green;
        AddSprite("blue", {0, 0, 0}, kBlue).sortingOrder = c.blue;
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), c.expected);
    }
}

// SDL refuses a whole geometry call if one texture coordinate lies outside the image, which
// would blank every sprite drawn with it; the coordinates of a region cut past the image's edge
// are clamped to it instead.
TEST_F(RenderTest, RegionPastTheImageEdgeDoesNotBlankItsNeighbours) {
    auto image = Solid(100, 100, kGreen);
    AddSprite("good", {-2, 0, 0}, kGreen, 0, image);
    SpriteRenderer& bad = AddSprite("bad", {2, 0, 0}, kGreen, 0, image);
    bad.sprite.x = 50;
    bad.sprite.w = 100;
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {-2, 0, 0}), kGreen);
    EXPECT_EQ(PixelAtWorld(frame, *camera, {2, 0, 0}), kGreen);
}

TEST_F(RenderTest, ReEnabledSpriteJoinsTheEndOfItsSortingOrder) {
    SpriteRenderer& red = AddSprite("red", {0, 0, 0}, kRed);
    AddSprite("green", {0, 0, 0}, kGreen);
    red.setEnabled(false);
    red.setEnabled(true);
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), kRed);
}

TEST_F(RenderTest, OverlayPassesDrawAboveTheWorldInTheOrderAdded) {
    AddSprite("world", {0, 0, 0}, kRed).sortingOrder = 30000;
    auto fullScreen = [](Color32 c) {
        return [c](DrawList& list) {
            DrawVertex q[4] = {{{0, 0}, c, {0, 0}},
                               {{540, 0}, c, {1, 0}},
                               {{540, 960}, c, {1, 1}},
                               {{0, 960}, c, {0, 1}}};
            list.AddQuad(nullptr, kUiLayer, 0, q);
        };
    };
    int green = Renderer::AddOverlayPass(fullScreen(kGreen));
    int failing = Renderer::AddOverlayPass([](DrawList&) { throw std::runtime_error("oops"); });
    int blue = Renderer::AddOverlayPass(fullScreen(kBlue));
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), kBlue);
    EXPECT_TRUE(Log::Contains("render: overlay pass failed: oops"));

    Renderer::RemoveOverlayPass(blue);
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), kGreen);
    Renderer::RemoveOverlayPass(green);
    Renderer::RemoveOverlayPass(failing);
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), kRed);
}

// Panels and nine-slice images are quads that meet at fractional pixel edges; the frame must
// show no background through the joins.
TEST_F(RenderTest, QuadsMeetingAtFractionalEdgesLeaveNoSeam) {
    Destroy(camera->gameObject());  // only the overlay below is drawn, over black
    RunFrame(1.0f / 60);
    struct Case {
        const char* name;
        bool textured;
        float edge;
    };
    auto image = Solid(4, 4);
    for (Case c : {Case{"solid, .5", false, 100.5f}, Case{"solid, .3", false, 100.3f},
                   Case{"textured, .5", true, 100.5f}, Case{"textured, .7", true, 100.7f}}) {
        SCOPED_TRACE(c.name);
        auto quad = [&](DrawList& list, float x0, float x1, float y0, float y1) {
            DrawVertex q[4] = {{{x0, y0}, kRed, {0, 0}},
                               {{x1, y0}, kRed, {1, 0}},
                               {{x1, y1}, kRed, {1, 1}},
                               {{x0, y1}, kRed, {0, 1}}};
            list.AddQuad(c.textured ? image : nullptr, kUiLayer, 0, q);
        };
        int id = Renderer::AddOverlayPass([&](DrawList& list) {
            quad(list, 20.7f, c.edge, 20.7f, c.edge);  // four tiles meeting at (edge, edge)
            quad(list, c.edge, 180.6f, 20.7f, c.edge);
            quad(list, 20.7f, c.edge, c.edge, 180.6f);
            quad(list, c.edge, 180.6f, c.edge, 180.6f);
        });
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        Renderer::RemoveOverlayPass(id);
        for (int i = 30; i < 170; ++i) {
            ASSERT_EQ(frame.at(i, 100), kRed) << "row 100, x " << i;
            ASSERT_EQ(frame.at(100, i), kRed) << "column 100, y " << i;
        }
    }
}

TEST(DrawListTest, BadTriangleIndicesAreDroppedAndRunsOfOneImageMerge) {
    Log::Clear();
    DrawList list;
    auto img = Solid(4, 4);
    DrawVertex v[3] = {};
    const int good[] = {0, 1, 2}, bad[] = {0, 1, 3};
    list.AddTriangles(img, 0, 0, v, 3, bad, 3);
    EXPECT_TRUE(list.vertices.empty());
    EXPECT_TRUE(Log::Contains("render: triangle index out of range; geometry dropped"));
    list.AddTriangles(img, 0, 0, v, 3, good, 3);
    list.AddTriangles(img, 0, 0, v, 3, good, 3);
    list.AddTriangles(img, 0, 1, v, 3, good, 3);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].indexCount, 6u);
    EXPECT_EQ(list.indices[3], 3);  // the second call's indices point at its own vertices
}

// --- off-screen frames and screenshots ---------------------------------------------------------

TEST_F(RenderTest, OffScreenFrameShowsTheSpriteWhereItIs) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{300, 700}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetSize(w, h);
        camera->backgroundColor = {0, 0, 1, 1};
        SpriteRenderer& sr = AddSprite("s", {-2, 3, 0}, {255, 255, 255, 255});
        sr.color = {0, 1, 0, 1};  // tints the white image
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        EXPECT_EQ(frame.width, w);
        EXPECT_EQ(frame.height, h);
        EXPECT_EQ(PixelAtWorld(frame, *camera, {-2, 3, 0}), kGreen);
        EXPECT_EQ(PixelAtWorld(frame, *camera, {2, -3, 0}), kBlue);
        EXPECT_EQ(frame.at(0, 0), kBlue);
        Destroy(sr.gameObject());
        RunFrame(1.0f / 60);
    }
}

// An image of four coloured quarters shows, in the frame's four quadrants, how the sprite was
// turned; mirrored and quarter-turned quads take different paths through the software renderer.
TEST_F(RenderTest, OffScreenFrameShowsTheImageTurnedAsTheSpriteIs) {
    constexpr Color32 kWhite{255, 255, 255, 255};
    auto image = std::make_shared<Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image->at(x, y) = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0}, kRed, 0, image);
    sr.sprite.pixelsPerUnit = 4;  // a 2 x 2 unit square
    struct Case {
        const char* name;
        Vec3 euler;
        bool flipX;
        Color32 topLeft, topRight, bottomLeft, bottomRight;  // as seen on screen
    };
    const Case cases[] = {
        {"upright", {0, 0, 0}, false, kRed, kGreen, kBlue, kWhite},
        {"y 180", {0, 180, 0}, false, kGreen, kRed, kWhite, kBlue},
        {"x 180", {180, 0, 0}, false, kBlue, kWhite, kRed, kGreen},
        {"z 180", {0, 0, 180}, false, kWhite, kBlue, kGreen, kRed},
        {"z 90", {0, 0, 90}, false, kGreen, kWhite, kRed, kBlue},
        {"z 270", {0, 0, 270}, false, kBlue, kRed, kWhite, kGreen},
        {"flipX and z 90", {0, 0, 90}, true, kRed, kBlue, kGreen, kWhite},
        {"z 30 (a posed copy)", {0, 0, 30}, false, kRed, kGreen, kBlue, kWhite},
        {"flipX", {0, 0, 0}, true, kGreen, kRed, kWhite, kBlue},
        {"flipX and y 180", {0, 180, 0}, true, kRed, kGreen, kBlue, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr.transform().setEulerAngles(c.euler);
        sr.flipX = c.flipX;
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        EXPECT_TRUE(Near(PixelAtWorld(frame, *camera, {-0.5f, 0.5f, 0}), c.topLeft));
        EXPECT_TRUE(Near(PixelAtWorld(frame, *camera, {0.5f, 0.5f, 0}), c.topRight));
        EXPECT_TRUE(Near(PixelAtWorld(frame, *camera, {-0.5f, -0.5f, 0}), c.bottomLeft));
        EXPECT_TRUE(Near(PixelAtWorld(frame, *camera, {0.5f, -0.5f, 0}), c.bottomRight));
    }
}

// An image read on demand (no pixels of its own) draws as the same image with its pixels does,
// upright, turned (a posed copy) and scaled; one whose source fails is left out, reported once.
TEST_F(RenderTest, AnImageReadOnDemandDrawsAsItsPixelsWould) {
    auto held = std::make_shared<Bitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            held->at(x, y) = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kRed);
    auto onDemand = std::make_shared<Bitmap>();
    onDemand->width = onDemand->height = 8;
    int reads = 0;
    onDemand->source = [&](Bitmap& into) {
        ++reads;
        into = *held;
        return true;
    };
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0}, kRed, 0, held);
    sr.sprite.pixelsPerUnit = 4;
    for (float scale : {1.0f, 1.37f})
        for (float turn : {0.0f, 30.0f}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", turn " + std::to_string(turn));
            sr.transform().setLocalScale({scale, scale, 1});
            sr.transform().setEulerAngles({0, 0, turn});
            Bitmap want, got;
            sr.sprite.image = held;
            ASSERT_TRUE(Renderer::RenderToBitmap(want));
            sr.sprite.image = onDemand;
            reads = 0;
            ASSERT_TRUE(Renderer::RenderToBitmap(got));
            EXPECT_EQ(got.pixels, want.pixels);
            EXPECT_EQ(reads, 1);
        }
    onDemand->source = [](Bitmap&) { return false; };
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), (Color32{0, 0, 0, 255}));
}

TEST_F(RenderTest, HalfTransparentSpriteBlendsOverTheBackground) {
    camera->backgroundColor = {0, 0, 0, 1};
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0}, {255, 255, 255, 255});
    sr.color = {1, 1, 1, 0.5f};
    // Upright, turned about z, and upright at its image's own size: three drawing paths.
    struct Case {
        const char* name;
        Vec3 euler;
        float ppu;
    };
    for (Case c : {Case{"scaled", {0, 0, 0}, 100}, Case{"turned", {0, 0, 30}, 100},
                   Case{"one to one", {0, 0, 0}, 960 / 12.8f}}) {
        SCOPED_TRACE(c.name);
        sr.transform().setEulerAngles(c.euler);
        sr.sprite.pixelsPerUnit = c.ppu;
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        Color32 px = PixelAtWorld(frame, *camera, {0, 0, 0});
        EXPECT_NEAR(px.r, 127, 2);
        EXPECT_EQ(px.a, 255);  // the frame stays opaque
    }
}

// Draws `list` as SDL draws the geometry it is given, with no rewriting: the reference the
// software frame's faster paths must match.
Bitmap DrawnBySdl(const DrawList& list, int w, int h) {
    SoftwareTarget target(w, h);
    SDL_Renderer* r = target.renderer;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    std::vector<SDL_Texture*> textures;
    for (const DrawBatch& b : list.batches) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           b.image->width, b.image->height);
        SDL_UpdateTexture(t, nullptr, b.image->pixels.data(), b.image->width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures.push_back(t);
        const int stride = sizeof(DrawVertex);
        const DrawVertex* v = list.vertices.data();
        SDL_RenderGeometryRaw(
            r, t, &v->position.x, stride, reinterpret_cast<const SDL_Color*>(&v->color), stride,
            &v->uv.x, stride, static_cast<int>(list.vertices.size()),
            list.indices.data() + b.firstIndex, static_cast<int>(b.indexCount), sizeof(int));
    }
    SDL_RenderFlush(r);
    Bitmap out(w, h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.at(0, y),
                    static_cast<const uint8_t*>(target.surface->pixels) + y * target.surface->pitch,
                    static_cast<size_t>(w) * 4);
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    return out;
}

// Turned and scaled sprites reach the software frame through copies posed in advance; away
// from the quad's edges (where coverage may differ by a pixel) they must show what SDL's own
// rasteriser shows. A gradient image makes a wrong turn or mirror show at once.
TEST_F(RenderTest, PosedCopiesShowWhatTheTrianglesShow) {
    auto image = std::make_shared<Bitmap>(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image->at(x, y) = {uint8_t(x * 3), uint8_t(y * 3), uint8_t(255 - x * 2), 255};
    SpriteRenderer& sr = AddSprite("s", {0.3f, -0.2f, 0}, kRed, 0, image);
    sr.sprite.pixelsPerUnit = 40;  // 1.6 x 1.2 units, 120 x 90 pixels
    struct Case {
        const char* name;
        Vec3 euler, scale;
        bool flipX, flipY;
        Color tint;
    };
    const Case cases[] = {
        {"z 30", {0, 0, 30}, {1, 1, 1}, false, false, Color::White()},
        {"z 137, mirrored", {0, 0, 137}, {1, 1, 1}, true, false, Color::White()},
        {"z -71, upside down, small", {0, 0, -71}, {0.4f, 0.4f, 1}, false, true, Color::White()},
        {"z 200, stretched", {0, 0, 200}, {1.7f, 0.6f, 1}, false, false, Color::White()},
        {"y 50 then z 20: a parallelogram", {0, 50, 20}, {1, 1, 1}, false, false, Color::White()},
        {"z 45, tinted", {0, 0, 45}, {1, 1, 1}, false, false, {0.5f, 1, 0.25f, 0.6f}},
        {"upright, scaled", {0, 0, 0}, {1.3f, 0.7f, 1}, false, false, Color::White()},
        {"z 90, scaled", {0, 0, 90}, {0.8f, 0.8f, 1}, true, false, Color::White()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr.transform().setEulerAngles(c.euler);
        sr.transform().setLocalScale(c.scale);
        sr.flipX = c.flipX;
        sr.flipY = c.flipY;
        sr.color = c.tint;
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        const DrawList list = Build();
        ASSERT_EQ(list.vertices.size(), 4u);
        const Bitmap want = DrawnBySdl(list, frame.width, frame.height);
        const DrawVertex* q = list.vertices.data();
        // The pixel centre's distance inside the quad (negative outside).
        auto depth = [&](float x, float y) {
            float d = 1e9f;
            const float turn =
                (q[1].position - q[0].position).x * (q[3].position - q[0].position).y -
                            (q[1].position - q[0].position).y * (q[3].position - q[0].position).x >
                        0
                    ? 1.0f
                    : -1.0f;
            for (int k = 0; k < 4; ++k) {
                const Vec2 a = q[k].position, e = q[(k + 1) % 4].position - a;
                const float cross = e.x * (y - a.y) - e.y * (x - a.x);
                d = std::min(d, turn * cross / std::hypot(e.x, e.y));
            }
            return d;
        };
        int checked = 0, inside = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const float d = depth(x + 0.5f, y + 0.5f);
                if (std::fabs(d) < 1.5f) continue;
                ++checked;
                inside += d > 0;
                ASSERT_TRUE(Near(frame.at(x, y), want.at(x, y))) << "at " << x << "," << y;
            }
        EXPECT_GT(inside, 500);
        EXPECT_GT(checked, frame.width * frame.height / 2);
    }
}

// --- copies drawn straight into the target's pixels ------------------------------------------

// Pixels of every alpha over colours spread across all channels, from a fixed seed.
void FillSpread(SDL_Surface* s, uint32_t seed, bool everyAlpha) {
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Runs of clear and opaque pixels too, as sprites have them.
            const uint32_t a = (x / 8) % 3 == 0   ? 0u
                               : (x / 8) % 3 == 1 ? 255u
                                                  : static_cast<uint32_t>(x * 7 + y) & 255u;
            row[x] = everyAlpha ? (seed & 0x00ffffffu) | a << 24 : seed;
        }
    }
}

// The window's format (XRGB8888, its copies ARGB8888) and the off-screen frame's (RGBA32) blend
// as SDL's software blit does; where the copy's channels lie elsewhere than the target's, the
// copies are left to SDL.
TEST(SurfaceBlitTest, BlendsAsSdlWhereTheChannelsLieAlike) {
    struct Case {
        uint32_t src, dst;
        bool same;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, true},
        {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, true},
        {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32, true},
        {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_BGR888, true},
        {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, false},  // red and blue swapped
        {SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGBX8888, false},  // alpha in the low byte
        {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888, false},      // no alpha to blend by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetPixelFormatName(c.src)) + " into " +
                     SDL_GetPixelFormatName(c.dst));
        EXPECT_EQ(surface_blit::BlendsAsSdl(c.src, c.dst), c.same);
    }
}

// Placed anywhere, partly or wholly outside the clip (the view inside a letterboxed window), a
// copy blended or copied shows exactly the pixels of SDL's own blit with that clip, and touches
// none outside it.
TEST(SurfaceBlitTest, ClippedCopiesShowSdlsPixels) {
    constexpr int kW = 64, kH = 48;
    const PixelTarget::Rect clip{5, 7, 50, 33};
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 23, 19, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src && dst);
    const SDL_Rect sdlClip{clip.x, clip.y, clip.w, clip.h};
    SDL_SetClipRect(dst, &sdlClip);
    struct Case {
        int x, y;
    };
    const Case places[] = {{10, 10}, {0, 0}, {-9, 3}, {40, 30}, {2, -12}, {-30, 8}, {60, 50}};
    for (bool blend : {true, false}) {
        for (const Case& at : places) {
            SCOPED_TRACE(std::string(blend ? "blended" : "copied") + " at " + std::to_string(at.x) +
                         "," + std::to_string(at.y));
            FillSpread(src, 7u + static_cast<uint32_t>(at.x * 31 + at.y), true);
            FillSpread(dst, 99u, false);
            std::vector<uint32_t> mine(static_cast<size_t>(kW) * kH);
            for (int y = 0; y < kH; ++y)
                std::memcpy(&mine[static_cast<size_t>(y) * kW],
                            static_cast<uint8_t*>(dst->pixels) + y * dst->pitch, kW * 4);
            const PixelTarget target{mine.data(), kW, kH, kW, clip, SDL_PIXELFORMAT_ARGB8888};
            const auto* from = static_cast<const uint32_t*>(src->pixels);
            if (blend)
                surface_blit::Blend(from, src->pitch / 4, src->w, src->h, at.x, at.y, target);
            else
                surface_blit::Copy(from, src->pitch / 4, src->w, src->h, at.x, at.y, target);
            SDL_SetSurfaceBlendMode(src, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_Rect place{at.x, at.y, 0, 0};
            ASSERT_EQ(SDL_BlitSurface(src, nullptr, dst, &place), 0);
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    wrong += mine[static_cast<size_t>(y) * kW + x] !=
                             reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                                               y * dst->pitch)[x];
            EXPECT_EQ(wrong, 0);
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// Seeded random numbers below n, for drawing the same things both ways.
struct Seeded {
    uint32_t seed;
    uint32_t operator()(uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    }
    // An image of texels of every kind of alpha: clear, opaque and between.
    std::shared_ptr<Bitmap> Image(int w, int h) {
        auto image = std::make_shared<Bitmap>(w, h);
        for (Color32& c : image->pixels)
            c = {uint8_t((*this)(256)), uint8_t((*this)(256)), uint8_t((*this)(256)),
                 uint8_t((*this)(3) == 0 ? 0
                         : (*this)(2)    ? 255
                                         : (*this)(256))};
        return image;
    }
};

// Fills `s` at random and returns a copy of its pixels, to draw into beside SDL.
std::vector<uint32_t> FillBoth(SDL_Surface* s, Seeded& next) {
    std::vector<uint32_t> mine(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            mine[static_cast<size_t>(y) * s->w + x] =
                static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                    next(1u << 24) | next(256) << 24;
    return mine;
}

// How many pixels of `s` differ from `mine` in the channels it shows.
int Differing(const SDL_Surface* s, const std::vector<uint32_t>& mine) {
    const uint32_t shown =
        s->format->Rmask | s->format->Gmask | s->format->Bmask | s->format->Amask;
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            wrong += ((static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] ^
                       mine[static_cast<size_t>(y) * s->w + x]) &
                      shown) != 0;
    return wrong;
}

// Quads whose corners differ in colour (a text's gradient), drawn as SDL's software renderer
// rasterises their two triangles, show SDL's pixels exactly: anywhere (fractional places, over
// the viewport's edges), of any size and winding, from any part of the image, in the window's
// format and the off-screen frame's.
TEST(SurfaceBlitTest, GradientQuadsShowSdlsTriangles) {
    constexpr int kW = 120, kH = 90;
    const SDL_Rect view{7, 5, 100, 70};
    Seeded next{12345u};
    auto image = next.Image(41, 33);
    struct Case {
        uint32_t texture, target;
    };
    for (const Case& c : {Case{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},
                          Case{SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.target));
        ASSERT_TRUE(surface_blit::TrianglesAsSdl(c.texture, c.target));
        SoftwareTarget target(kW, kH, c.target);
        ASSERT_NE(target.renderer, nullptr);
        TextureCache textures(target.renderer, c.texture);
        SDL_Texture* texture = textures.Get(image, 0);
        ASSERT_NE(texture, nullptr);
        SDL_Surface* s = target.surface;
        std::vector<uint32_t> mine = FillBoth(s, next);
        SDL_RenderSetViewport(target.renderer, &view);
        const PixelTarget pixels{mine.data(), kW, kH, kW, {view.x, view.y, view.w, view.h},
                                 c.target};
        int drawn = 0;
        for (int n = 0; n < 150; ++n) {
            auto coord = [&](int range) { return static_cast<float>(next(range * 8)) / 8 - 10; };
            const float x = coord(110), y = coord(80);
            const float w = (coord(40) + 14) * (next(2) ? 1 : -1), h = coord(40) + 14;
            const float u0 = next(41) / 41.0f, u1 = next(42) / 41.0f;
            const float v0 = next(33) / 33.0f, v1 = next(34) / 33.0f;
            Color32 k[4];
            for (Color32& col : k)
                col = {uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)),
                       uint8_t(next(2) ? 255 : next(256))};
            const DrawVertex q[4] = {{{x, y}, k[0], {u0, v0}},
                                     {{x + w, y}, k[1], {u1, v0}},
                                     {{x + w, y + h}, k[2], {u1, v1}},
                                     {{x, y + h}, k[3], {u0, v1}}};
            if (!surface_blit::BlendQuadTriangles(*image, q, pixels)) continue;
            ++drawn;
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            const int stride = sizeof(DrawVertex);
            ASSERT_EQ(SDL_RenderGeometryRaw(target.renderer, texture, &q->position.x, stride,
                                            reinterpret_cast<const SDL_Color*>(&q->color), stride,
                                            &q->uv.x, stride, 4, indices, 6, sizeof(int)),
                      0);
        }
        SDL_RenderFlush(target.renderer);
        EXPECT_GT(drawn, 100);
        EXPECT_EQ(Differing(s, mine), 0);
    }
}

// Tinted one-to-one rectangles (a text's glyphs in its colour), drawn as SDL's modulating blit
// draws them, show SDL's pixels exactly, anywhere over the viewport's edges, in the window's
// format and the off-screen frame's.
TEST(SurfaceBlitTest, TintedRectanglesShowSdlsBlit) {
    constexpr int kW = 120, kH = 90;
    const SDL_Rect view{7, 5, 100, 70};
    Seeded next{777u};
    auto image = next.Image(64, 47);
    for (uint32_t format : {uint32_t{SDL_PIXELFORMAT_RGB888}, uint32_t{SDL_PIXELFORMAT_RGBA32}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        const uint32_t textures = format == SDL_PIXELFORMAT_RGB888
                                      ? uint32_t{SDL_PIXELFORMAT_ARGB8888}
                                      : uint32_t{SDL_PIXELFORMAT_RGBA32};
        ASSERT_TRUE(surface_blit::TintedAsSdl(textures, format));
        SoftwareTarget target(kW, kH, format);
        ASSERT_NE(target.renderer, nullptr);
        TextureCache cache(target.renderer, textures);
        SDL_Texture* texture = cache.Get(image, 0);
        ASSERT_NE(texture, nullptr);
        SDL_Surface* s = target.surface;
        std::vector<uint32_t> mine = FillBoth(s, next);
        SDL_RenderSetViewport(target.renderer, &view);
        const PixelTarget pixels{mine.data(), kW, kH, kW, {view.x, view.y, view.w, view.h}, format};
        for (int n = 0; n < 120; ++n) {
            const int w = 1 + static_cast<int>(next(30)), h = 1 + static_cast<int>(next(30));
            const int sx = static_cast<int>(next(64 - w + 1)), sy = static_cast<int>(next(48 - h));
            const float x = static_cast<float>(next(120)) - 15,
                        y = static_cast<float>(next(90)) - 12;
            const Color32 tint{uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)),
                               uint8_t(next(2) ? 255 : next(256))};
            // As the software path hands such a rectangle over: a quarter texel into its texels.
            auto u = [](int t) { return (static_cast<float>(t) + 0.25f) / 64; };
            auto v = [](int t) { return (static_cast<float>(t) + 0.25f) / 47; };
            const DrawVertex q[4] = {{{x, y}, tint, {u(sx), v(sy)}},
                                     {{x + w, y}, tint, {u(sx + w), v(sy)}},
                                     {{x + w, y + h}, tint, {u(sx + w), v(sy + h)}},
                                     {{x, y + h}, tint, {u(sx), v(sy + h)}}};
            // The run batcher clamps a coordinate past the image's edge back to it.
            DrawVertex clamped[4];
            for (int k = 0; k < 4; ++k) {
                clamped[k] = q[k];
                clamped[k].uv = {std::min(q[k].uv.x, 1.0f), std::min(q[k].uv.y, 1.0f)};
            }
            const bool white = tint == Color32{255, 255, 255, 255};
            ASSERT_TRUE(surface_blit::BlendTintedQuad(*image, clamped, pixels) || white);
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            const int stride = sizeof(DrawVertex);
            ASSERT_EQ(
                SDL_RenderGeometryRaw(target.renderer, texture, &clamped->position.x, stride,
                                      reinterpret_cast<const SDL_Color*>(&clamped->color), stride,
                                      &clamped->uv.x, stride, 4, indices, 6, sizeof(int)),
                0);
        }
        SDL_RenderFlush(target.renderer);
        EXPECT_EQ(Differing(s, mine), 0);
    }
}

// A one-to-one rectangle from an image whose height is no power of two (a glyph atlas) shows
// exactly the texels it names, row for row: none is stretched from the row above because a
// coordinate's product with the height fell just short of a whole texel.
TEST(SoftwarePathTest, OneToOneRectanglesShowTheirOwnTexels) {
    auto atlas = std::make_shared<Bitmap>(64, 47);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 64; ++x)
            atlas->at(x, y) = {uint8_t(y * 5), uint8_t(x * 4), uint8_t(255 - y * 3), 255};
    SoftwareTarget target(80, 60);
    ASSERT_NE(target.renderer, nullptr);
    PosedImageCache posed(target.renderer);
    TextureCache textures(target.renderer);
    RunBatcher runs;
    int wrong = 0, checked = 0;
    for (int top = 0; top + 13 <= 47; top += 3) {
        SCOPED_TRACE(top);
        SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
        SDL_RenderClear(target.renderer);
        const Color32 white{255, 255, 255, 255};
        const float u0 = 5 / 64.0f, u1 = 25 / 64.0f;
        const float v0 = static_cast<float>(top) / 47, v1 = static_cast<float>(top + 13) / 47;
        const DrawVertex q[4] = {{{10, 20}, white, {u0, v0}},
                                 {{30, 20}, white, {u1, v0}},
                                 {{30, 33}, white, {u1, v1}},
                                 {{10, 33}, white, {u0, v1}}};
        DrawList list;
        list.AddQuad(atlas, kWorldLayer, 0, q);
        runs.Begin(target.renderer, textures);
        SoftwarePath(target.renderer, posed, runs).DrawQuads(list, list.batches[0]);
        runs.Flush();
        SDL_RenderFlush(target.renderer);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 20; ++x) {
                const Color32 got = reinterpret_cast<const Color32*>(
                    static_cast<const uint8_t*>(target.surface->pixels) +
                    (20 + y) * target.surface->pitch)[10 + x];
                ++checked;
                wrong += !(got == atlas->at(5 + x, top + y));
            }
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

// The software path drawing its posed copies into the target's pixels itself shows, byte for
// byte, what it shows through SDL's blits: copies translucent, opaque and tinted, turned and
// upright, partly outside the view (its viewport inside a letterboxed target), in the window's
// format (XRGB8888, its opaque copies without alpha) and the off-screen frame's (RGBA32).
TEST(SoftwarePathTest, CopiesDrawnIntoTheTargetShowWhatSdlsBlitsShow) {
    constexpr int kW = 200, kH = 160;
    const SDL_Rect view{20, 10, 150, 140};
    auto image = std::make_shared<Bitmap>(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->at(x, y) = {uint8_t(x * 6), uint8_t(250 - y * 5), uint8_t(x * y),
                               uint8_t(x < 8    ? 0
                                       : x < 16 ? 255
                                                : (x * 13 + y * 7) & 255)};
    auto opaque = std::make_shared<Bitmap>(*image);
    for (Color32& c : opaque->pixels)
        c.a = 255;
    DrawList list;
    auto add = [&](const std::shared_ptr<Bitmap>& im, Vec2 o, float degrees, float w, float h,
                   Color32 tint = {255, 255, 255, 255}) {
        const float c = std::cos(degrees * 3.14159265f / 180),
                    s = std::sin(degrees * 3.14159265f / 180);
        const Vec2 ex{w * c, w * s}, ey{-h * s, h * c};
        const DrawVertex q[4] = {{o, tint, {0, 0}},
                                 {o + ex, tint, {1, 0}},
                                 {o + ex + ey, tint, {1, 1}},
                                 {o + ey, tint, {0, 1}}};
        list.AddQuad(im, kWorldLayer, static_cast<int>(list.batches.size()), q);
    };
    add(opaque, {-10, -5}, 0, 170, 90);  // a background over the view's top-left corner
    add(image, {30, 20}, 0, 57, 41);
    add(image, {-15, 60}, 0, 50, 37);   // past the view's left edge
    add(image, {120, 100}, 0, 61, 45);  // past its right and bottom edges
    add(image, {70, 40}, 33, 50, 40);   // turned
    add(image, {40, 90}, 0, 52, 39, {200, 120, 255, 160});
    add(opaque, {90, 5}, 0, 45, 33, {255, 255, 255, 128});
    add(image, {5, 110}, 0, 40, 30);  // one to one: a rectangle of SDL's
    struct Case {
        const char* name;
        uint32_t target, copies, plain;
    };
    for (const Case& c :
         {Case{"window", SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888},
          Case{"off-screen", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32, 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> shown[2];
        for (int direct = 0; direct < 2; ++direct) {
            SoftwareTarget target(kW, kH, c.target);
            SDL_Renderer* r = target.renderer;
            ASSERT_NE(r, nullptr);
            PosedImageCache posed(r, PosedImageCache::kDefaultBudget, c.copies, c.plain);
            TextureCache textures(r, c.copies);
            RunBatcher runs;
            SDL_SetRenderDrawColor(r, 20, 90, 200, 255);
            SDL_RenderClear(r);
            SDL_RenderSetViewport(r, &view);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_Surface* s = target.surface;
            SoftwarePath::Direct pixels{{static_cast<uint32_t*>(s->pixels),
                                         s->w,
                                         s->h,
                                         s->pitch / 4,
                                         {view.x, view.y, view.w, view.h},
                                         c.target},
                                        c.copies};
            ASSERT_TRUE(surface_blit::BlendsAsSdl(c.copies, c.target));
            runs.Begin(r, textures);
            for (int frame = 0; frame < 2; ++frame)  // the second from the copies made
                for (const DrawBatch& b : list.batches)
                    SoftwarePath(r, posed, runs, direct ? &pixels : nullptr).DrawQuads(list, b);
            runs.Flush();
            SDL_RenderFlush(r);
            const uint32_t shownBits = c.plain ? 0xffffffu : 0xffffffffu;  // the unused byte aside
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    shown[direct].push_back(
                        static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] &
                        shownBits);
        }
        int wrong = 0;
        for (size_t i = 0; i < shown[0].size(); ++i)
            wrong += shown[0][i] != shown[1][i];
        EXPECT_EQ(wrong, 0);
    }
}

// A sprite that moves without turning is drawn from one copy; one that keeps turning makes
// new copies, but never more than the budget holds beyond the current frame's, and between a
// new copy and the frame's end beyond the current and the last frame's (older ones go before
// it is made; the last frame's may yet be drawn again in this one).
TEST(PosedImageCacheTest, CopiesAreReusedAndStayWithinTheirBudget) {
    SoftwareTarget target(64, 64);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    auto image = Solid(40, 40);
    {
        constexpr size_t kBudget = 64 * 1024;
        PosedImageCache cache(r, kBudget);
        auto quad = [](float x, float y, float degrees) {
            const float c = std::cos(degrees * 3.14159265f / 180),
                        s = std::sin(degrees * 3.14159265f / 180);
            const Vec2 ex{30 * c, 30 * s}, ey{-30 * s, 30 * c};
            const Vec2 o{x, y};
            std::vector<DrawVertex> q = {{o, {255, 255, 255, 255}, {0, 0}},
                                         {o + ex, {255, 255, 255, 255}, {1, 0}},
                                         {o + ex + ey, {255, 255, 255, 255}, {1, 1}},
                                         {o + ey, {255, 255, 255, 255}, {0, 1}}};
            return q;
        };
        PosedImageCache::Placed first, moved;
        ASSERT_TRUE(cache.Get(image, quad(10.2f, 20.4f, 33).data(), first));
        cache.EndFrame();
        ASSERT_TRUE(cache.Get(image, quad(15.3f, 21.1f, 33.1f).data(), moved));
        cache.EndFrame();
        EXPECT_EQ(cache.size(), 1u);
        EXPECT_EQ(moved.texture, first.texture);
        EXPECT_EQ(moved.x - first.x, 5);
        EXPECT_EQ(moved.y - first.y, 1);

        size_t last = 0;  // the last frame's copy
        for (int frame = 0; frame < 200; ++frame) {
            PosedImageCache::Placed p;
            ASSERT_TRUE(cache.Get(image, quad(10, 10, frame * 1.7f).data(), p));
            ASSERT_LE(cache.bytes(), kBudget + last);
            cache.EndFrame();
            ASSERT_LE(cache.bytes(), kBudget);
            last = static_cast<size_t>(p.w) * p.h * 4;
        }
        EXPECT_GT(cache.size(), 3u);

        cache.Invalidate(image.get());  // the image was changed in place
        EXPECT_EQ(cache.size(), 0u);
        ASSERT_TRUE(cache.Get(image, quad(10, 10, 0).data(), first));
        ASSERT_TRUE(cache.Get(image, quad(10, 10, 90).data(), first));
        EXPECT_EQ(cache.size(), 2u);
        image.reset();  // the copies go with their image
        cache.EndFrame();
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.bytes(), 0u);
    }
}

// A copy posed ahead into a texture the cache lent for it is adopted as that very texture (no
// second copy), with the pixels of one posed into bands of its own; a translucent one is held
// with alpha, and one whose image has gone is refused (its texture freed with it).
TEST(PosedImageCacheTest, ACopyPosedIntoALentTextureIsAdoptedAsIt) {
    SoftwareTarget target(16, 16, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    constexpr Color32 kWhite{255, 255, 255, 255};
    const DrawVertex quad[4] = {{{10, 7}, kWhite, {0, 0}},
                                {{83, 7}, kWhite, {1, 0}},
                                {{83, 65}, kWhite, {1, 1}},
                                {{10, 65}, kWhite, {0, 1}}};
    auto bytes = [](SDL_Texture* t, int w, int h) {
        void* pixels = nullptr;
        int pitch = 0;
        std::vector<uint8_t> out;
        if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return out;
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch;
            out.insert(out.end(), row, row + static_cast<size_t>(w) * 4);
        }
        SDL_UnlockTexture(t);
        return out;
    };
    for (uint8_t alpha : {uint8_t{255}, uint8_t{128}}) {
        SCOPED_TRACE(int(alpha));
        auto gradient = std::make_shared<Bitmap>(50, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                gradient->at(x, y) = {uint8_t(x * 5), uint8_t(y * 6), uint8_t(200 - x), alpha};
        PosedImageCache lent(r, PosedImageCache::kDefaultBudget, SDL_PIXELFORMAT_ARGB8888,
                             SDL_PIXELFORMAT_RGB888);
        PosedImageCache banded(r, PosedImageCache::kDefaultBudget, SDL_PIXELFORMAT_ARGB8888,
                               SDL_PIXELFORMAT_RGB888);
        int w = 0, h = 0;
        ASSERT_TRUE(PosedImageCache::SizeAhead(gradient, quad, w, h));
        const PosedImageCache::Canvas canvas = lent.LendCanvas(w, h);
        ASSERT_NE(canvas.texture, nullptr);
        PosedImageCache::Prepared a, b;
        ASSERT_TRUE(PosedImageCache::PoseAhead(gradient, quad, SDL_PIXELFORMAT_ARGB8888, a, nullptr,
                                               &canvas));
        EXPECT_EQ(a.texture, canvas.texture);
        EXPECT_TRUE(a.bands.empty());
        ASSERT_TRUE(PosedImageCache::PoseAhead(gradient, quad, SDL_PIXELFORMAT_ARGB8888, b));
        ASSERT_TRUE(lent.Adopt(std::move(a)));
        ASSERT_TRUE(banded.Adopt(std::move(b)));
        PosedImageCache::Placed pa, pb;
        ASSERT_TRUE(lent.Get(gradient, quad, pa));
        ASSERT_TRUE(banded.Get(gradient, quad, pb));
        EXPECT_EQ(pa.opaque, alpha == 255);
        if (alpha == 255) {
            EXPECT_EQ(pa.texture, canvas.texture);
        }
        Uint32 fa = 0, fb = 0;
        SDL_QueryTexture(pa.texture, &fa, nullptr, nullptr, nullptr);
        SDL_QueryTexture(pb.texture, &fb, nullptr, nullptr, nullptr);
        EXPECT_EQ(fa, fb);
        EXPECT_EQ(bytes(pa.texture, w, h), bytes(pb.texture, w, h));
        EXPECT_EQ(lent.bytes(), banded.bytes());

        PosedImageCache::Prepared orphan;
        const PosedImageCache::Canvas other = lent.LendCanvas(w, h);
        ASSERT_TRUE(PosedImageCache::PoseAhead(gradient, quad, SDL_PIXELFORMAT_ARGB8888, orphan,
                                               nullptr, &other));
        lent.Clear();
        gradient.reset();
        EXPECT_FALSE(lent.Adopt(std::move(orphan)));
        EXPECT_EQ(lent.size(), 0u);
    }
}

// A copy posed in the window's own pixel format and blitted as the software path blits it (an
// opaque one without blending) shows exactly the pixels of one posed in RGBA32; the copy says
// whether it is opaque throughout.
TEST(PosedImageCacheTest, CopiesInTheTargetsFormatShowTheSamePixelsAndKnowWhenOpaque) {
    auto gradient = std::make_shared<Bitmap>(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            gradient->at(x, y) = {uint8_t(x * 5), uint8_t(y * 6), uint8_t(200 - x), 255};
    auto seeThrough = std::make_shared<Bitmap>(*gradient);
    seeThrough->at(7, 9).a = 100;
    auto quad = [](float degrees, float size) {
        const float c = std::cos(degrees * 3.14159265f / 180),
                    s = std::sin(degrees * 3.14159265f / 180);
        const Vec2 o{30, 20}, ex{size * c, size * s}, ey{-size * s, size * c};
        return std::vector<DrawVertex>{{o, {255, 255, 255, 255}, {0, 0}},
                                       {o + ex, {255, 255, 255, 255}, {1, 0}},
                                       {o + ex + ey, {255, 255, 255, 255}, {1, 1}},
                                       {o + ey, {255, 255, 255, 255}, {0, 1}}};
    };
    struct Case {
        const char* name;
        std::shared_ptr<Bitmap> image;
        float degrees, size;
        bool opaque;
    };
    for (const Case& c : {Case{"scaled, opaque", gradient, 0, 73.0f, true},
                          Case{"scaled, one texel see-through", seeThrough, 0, 73.0f, false},
                          Case{"turned: clear corners", gradient, 25, 60.0f, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> shown[2];
        const uint32_t formats[2] = {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888};
        for (int f = 0; f < 2; ++f) {
            SoftwareTarget target(160, 140, formats[f]);
            SDL_Renderer* r = target.renderer;
            ASSERT_NE(r, nullptr);
            {
                PosedImageCache cache(r, PosedImageCache::kDefaultBudget, formats[f]);
                SDL_SetRenderDrawColor(r, 20, 200, 90, 255);
                SDL_RenderClear(r);
                PosedImageCache::Placed p;
                ASSERT_TRUE(cache.Get(c.image, quad(c.degrees, c.size).data(), p));
                EXPECT_EQ(p.opaque, c.opaque);
                SDL_SetTextureBlendMode(p.texture,
                                        p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                const SDL_Rect from{0, 0, p.w, p.h}, to{p.x, p.y, p.w, p.h};
                SDL_RenderCopy(r, p.texture, &from, &to);
                SDL_RenderFlush(r);
            }
            shown[f].resize(160 * 140 * 4);
            SDL_ConvertPixels(160, 140, formats[f], target.surface->pixels, target.surface->pitch,
                              SDL_PIXELFORMAT_RGBA32, shown[f].data(), 160 * 4);
        }
        EXPECT_TRUE(shown[0] == shown[1]);
    }
}

// An opaque copy drawn untinted is held in the target's format without alpha (SDL then copies its
// rows as they are); tinted or translucent it goes back to the format with alpha. In any order of
// tints the target shows what it shows from a cache that keeps the format with alpha throughout,
// also when the copy was made ahead (a background, taken without alpha at once).
TEST(PosedImageCacheTest, AnOpaqueCopyTakesTheTargetsFormatOnlyWhileDrawnUntinted) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "made ahead" : "made as drawn");
        auto gradient = std::make_shared<Bitmap>(50, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                gradient->at(x, y) = {uint8_t(x * 5), uint8_t(y * 6), uint8_t(200 - x), 255};
        constexpr int kW = 120, kH = 100;
        constexpr Color32 kWhite{255, 255, 255, 255};
        SoftwareTarget targets[2] = {{kW, kH, SDL_PIXELFORMAT_RGB888},
                                     {kW, kH, SDL_PIXELFORMAT_RGB888}};
        for (const SoftwareTarget& t : targets)
            ASSERT_NE(t.renderer, nullptr);
        {
            PosedImageCache plain(targets[0].renderer, PosedImageCache::kDefaultBudget,
                                  SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888);
            PosedImageCache reference(targets[1].renderer, PosedImageCache::kDefaultBudget,
                                      SDL_PIXELFORMAT_ARGB8888);
            PosedImageCache* caches[2] = {&plain, &reference};
            TextureCache plainTextures(targets[0].renderer, SDL_PIXELFORMAT_ARGB8888),
                referenceTextures(targets[1].renderer, SDL_PIXELFORMAT_ARGB8888);
            TextureCache* textures[2] = {&plainTextures, &referenceTextures};
            RunBatcher runs[2];
            if (ahead) {
                const DrawVertex quad[4] = {{{10, 7}, kWhite, {0, 0}},
                                            {{83, 7}, kWhite, {1, 0}},
                                            {{83, 65}, kWhite, {1, 1}},
                                            {{10, 65}, kWhite, {0, 1}}};
                PosedImageCache::Prepared made;
                ASSERT_TRUE(
                    PosedImageCache::PoseAhead(gradient, quad, SDL_PIXELFORMAT_ARGB8888, made));
                ASSERT_TRUE(plain.Adopt(std::move(made)));
            }
            for (Color32 tint : {kWhite, Color32{255, 255, 255, 128}, Color32{200, 100, 50, 255},
                                 kWhite, Color32{255, 255, 255, 77}, kWhite}) {
                SCOPED_TRACE(testing::Message() << int(tint.r) << "," << int(tint.g) << ","
                                                << int(tint.b) << "," << int(tint.a));
                // Scaled (73 x 58 from 50 x 40), so it is posed rather than drawn as it is.
                const DrawVertex quad[4] = {{{10, 7}, tint, {0, 0}},
                                            {{83, 7}, tint, {1, 0}},
                                            {{83, 65}, tint, {1, 1}},
                                            {{10, 65}, tint, {0, 1}}};
                DrawList list;
                list.AddQuad(gradient, kWorldLayer, 0, quad);
                std::vector<uint32_t> shown[2];
                for (int k = 0; k < 2; ++k) {
                    SDL_Renderer* r = targets[k].renderer;
                    SDL_SetRenderDrawColor(r, 20, 200, 90, 255);
                    SDL_RenderClear(r);
                    runs[k].Begin(r, *textures[k]);
                    SoftwarePath(r, *caches[k], runs[k]).DrawQuads(list, list.batches[0]);
                    runs[k].Flush();
                    SDL_RenderFlush(r);
                    const SDL_Surface* s = targets[k].surface;
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)  // the unused byte aside
                            shown[k].push_back(
                                static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] &
                                0xffffff);
                }
                EXPECT_TRUE(shown[0] == shown[1]);
                PosedImageCache::Placed p;
                ASSERT_TRUE(plain.Get(gradient, quad, p));
                EXPECT_TRUE(p.opaque);
                Uint32 format = 0;
                SDL_QueryTexture(p.texture, &format, nullptr, nullptr, nullptr);
                EXPECT_EQ(format, tint == kWhite ? Uint32{SDL_PIXELFORMAT_RGB888}
                                                 : Uint32{SDL_PIXELFORMAT_ARGB8888});
                EXPECT_EQ(plain.size(), 1u);
            }
        }
    }
}

// The view is cleared to the camera's colour unless opaque copies cover all of it: a background
// one row short of the view's height leaves that row in the camera's colour.
TEST_F(RenderTest, AnOpaqueBackgroundShortOfTheViewLeavesTheRestCleared) {
    camera->backgroundColor = {0, 0, 1, 1};
    for (int shortBy : {0, 1}) {
        SCOPED_TRACE(shortBy);
        auto image = std::make_shared<Bitmap>(*Solid(54, 96 - shortBy, {200, 40, 40, 255}));
        GameObject& go = GameObject::Create("background");
        go.transform().setPosition({0, shortBy * 0.1f, 0});  // its top still at the top
        Sprite sp;
        sp.image = image;
        sp.pixelsPerUnit = 7.5f;  // 54 x 96 image pixels: the 540 x 960 view (75 px a unit)
        go.AddComponent<SpriteRenderer>(sp);
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        const Color32 top = frame.at(270, 0), bottom = frame.at(270, 959);
        EXPECT_EQ(top.r, 200);
        if (shortBy == 0) {
            EXPECT_EQ(bottom.r, 200);
        } else {
            EXPECT_EQ(bottom.r, 0);
            EXPECT_EQ(bottom.b, 255);
        }
        go.SetActive(false);
    }
}

// Under an opaque background over the whole view only the letterbox bars are filled: they stay
// black, and the view shows the background to its every edge, the bars on either axis.
TEST_F(RenderTest, ACoveredViewKeepsItsLetterboxBarsBlack) {
    Screen::SetDesignSize(540, 960);
    camera->backgroundColor = {0, 0, 1, 1};
    Sprite sp;
    sp.image = Solid(54, 96, {200, 40, 40, 255});
    sp.pixelsPerUnit = 7.5f;  // the 540 x 960 view (75 px a unit)
    GameObject::Create("background").AddComponent<SpriteRenderer>(sp);
    const Color32 kBlack{0, 0, 0, 255}, kBackground{200, 40, 40, 255};
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{540, 960}, Case{600, 960}, Case{540, 1000}, Case{601, 1003}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Screen::SetSize(c.width, c.height);
        const ScreenRect v = Screen::view();
        Bitmap frame;
        ASSERT_TRUE(Renderer::RenderToBitmap(frame));
        const int left = v.x, top = c.height - v.y - v.height;
        const int right = left + v.width - 1, bottom = top + v.height - 1;
        struct Probe {
            int x, y;
            Color32 want;
            bool inside;  // the window holds it
        };
        const Probe probes[] = {
            {left, top, kBackground, true},    {right, top, kBackground, true},
            {left, bottom, kBackground, true}, {right, bottom, kBackground, true},
            {left - 1, top, kBlack, left > 0}, {right + 1, bottom, kBlack, right + 1 < c.width},
            {left, top - 1, kBlack, top > 0},  {right, bottom + 1, kBlack, bottom + 1 < c.height}};
        for (const Probe& p : probes) {
            if (p.inside) {
                EXPECT_EQ(frame.at(p.x, p.y), p.want) << p.x << "," << p.y;
            }
        }
    }
}

// A posed pixel between two texels is their blend with premultiplied alpha: each texel's colour
// weighs by its share and its alpha, the colour is that sum over the summed alpha (a clear texel
// lends no colour), and the alpha is the sum itself. A 2 x 1 image posed 4 x 1 puts the middle
// pixels a quarter of the way from one texel to the other.
TEST(PosedImageCacheTest, APixelBetweenTexelsBlendsThemWithPremultipliedAlpha) {
    struct Case {
        const char* name;
        Color32 left, right;
    } cases[] = {{"opaque", {200, 40, 10, 255}, {10, 220, 130, 255}},
                 {"translucent", {250, 100, 0, 60}, {0, 30, 255, 200}},
                 {"one clear", {90, 180, 255, 0}, {255, 0, 77, 140}}};
    auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    // As a scalar filter does it, channel by channel, in the same order.
    auto blend = [&](Color32 a, Color32 b, float f) {
        const float wa = (1 - f) * a.a, wb = f * b.a, al = wa + wb;
        if (al <= 0) return Color32{0, 0, 0, 0};
        return Color32{channel((wa * a.r + wb * b.r) / al), channel((wa * a.g + wb * b.g) / al),
                       channel((wa * a.b + wb * b.b) / al), channel(al)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap image(2, 1);
        image.at(0, 0) = c.left;
        image.at(1, 0) = c.right;
        const Color32 white{255, 255, 255, 255};
        const DrawVertex q[4] = {{{0, 0}, white, {0, 0}},
                                 {{4, 0}, white, {1, 0}},
                                 {{4, 1}, white, {1, 1}},
                                 {{0, 1}, white, {0, 1}}};
        Bitmap out(4, 1);
        PosedImageCache::Render(image, q, {4, 0}, {0, 1}, 0, 0, {out.pixels.data(), 4, 1, 4});
        const Color32 want[4] = {blend(c.left, c.right, 0), blend(c.left, c.right, 0.25f),
                                 blend(c.left, c.right, 0.75f), blend(c.left, c.right, 1)};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.at(i, 0), want[i]) << "pixel " << i;
    }
}

// An image read on demand is posed from its rows as they are read, a pair at a time, into the
// same pixels as posing it whole gives: scaled down and up, and from a region of a sheet. A quad
// turned or upside down, or rows that stop short, are left to the whole image.
TEST(PosedImageCacheTest, PosingFromRowsGivesThePixelsOfPosingTheWholeImage) {
    Bitmap whole(40, 30);
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x)
            whole.at(x, y) = {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8),
                              static_cast<uint8_t>((x * y) % 256),
                              static_cast<uint8_t>(40 + x * 5)};
    Bitmap onDemand;
    onDemand.width = whole.width;
    onDemand.height = whole.height;
    int stopAt = whole.height;  // rows handed over before the source gives up
    onDemand.rows = [&](const Bitmap::RowSink& row) {
        for (int y = 0; y < stopAt; ++y)
            row(y, &whole.at(0, y));
        return stopAt == whole.height;
    };
    struct Case {
        const char* name;
        float w, h;     // the quad's size in pixels
        Vec2 uv0, uv1;  // its region
        bool upright = true;
    } cases[] = {{"down", 30, 22.5f, {0, 0}, {1, 1}},
                 {"up", 55, 41, {0, 0}, {1, 1}},
                 {"region", 17, 13, {0.25f, 0.2f}, {0.75f, 0.9f}},
                 {"upside down", 30, 22, {0, 1}, {1, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Color32 white{255, 255, 255, 255};
        const DrawVertex q[4] = {{{0, 0}, white, c.uv0},
                                 {{c.w, 0}, white, {c.uv1.x, c.uv0.y}},
                                 {{c.w, c.h}, white, c.uv1},
                                 {{0, c.h}, white, {c.uv0.x, c.uv1.y}}};
        const int w = static_cast<int>(std::ceil(c.w)), h = static_cast<int>(std::ceil(c.h));
        Bitmap want(w, h), got(w, h);
        const PosedImageCache::Target wantAt{want.pixels.data(), w, h, w};
        const PosedImageCache::Target gotAt{got.pixels.data(), w, h, w};
        PosedImageCache::Render(whole, q, {c.w, 0}, {0, c.h}, 0, 0, wantAt);
        const bool posed =
            PosedImageCache::RenderRows(onDemand, q, {c.w, 0}, {0, c.h}, 0, 0, gotAt);
        EXPECT_EQ(posed, c.upright);
        if (posed) {
            EXPECT_EQ(got.pixels, want.pixels);
        }
    }
    const Color32 white{255, 255, 255, 255};
    const DrawVertex turned[4] = {{{10, 0}, white, {0, 0}},
                                  {{30, 10}, white, {1, 0}},
                                  {{20, 30}, white, {1, 1}},
                                  {{0, 20}, white, {0, 1}}};
    Bitmap out(30, 30);
    const PosedImageCache::Target at{out.pixels.data(), 30, 30, 30};
    EXPECT_FALSE(PosedImageCache::RenderRows(onDemand, turned, {20, 10}, {-10, 20}, 10, 0, at));
    stopAt = 12;
    const DrawVertex upright[4] = {{{0, 0}, white, {0, 0}},
                                   {{30, 0}, white, {1, 0}},
                                   {{30, 22}, white, {1, 1}},
                                   {{0, 22}, white, {0, 1}}};
    EXPECT_FALSE(PosedImageCache::RenderRows(onDemand, upright, {30, 0}, {0, 22}, 0, 0, at));
}

// A large upright quad whose rounded size flips by a pixel as it moves (a background scrolling
// at a fractional scale) is drawn from the larger of its two copies, less the extra row or
// column, rather than remaking a copy of megabytes at every flip; a small one (a panel's slice,
// whose last row may be its border) has a copy for each size.
TEST(PosedImageCacheTest, ALargeQuadFlippingByAPixelKeepsTheLargerCopy) {
    SoftwareTarget target(64, 64);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    auto image = Solid(40, 40);
    {
        constexpr int kW = 600, kH = 500;                   // over PosedImageCache::kCropFrom
        PosedImageCache cache(r, (kW + 1) * (kH + 1) * 4);  // room for one copy past its frame
        auto quad = [](float x, float y, float w, float h) {
            const Color32 c{255, 255, 255, 255};
            return std::vector<DrawVertex>{{{x, y}, c, {0, 0}},
                                           {{x + w, y}, c, {1, 0}},
                                           {{x + w, y + h}, c, {1, 1}},
                                           {{x, y + h}, c, {0, 1}}};
        };
        PosedImageCache::Placed p;
        ASSERT_TRUE(cache.Get(image, quad(3, 4, kW, kH).data(), p));
        cache.EndFrame();
        ASSERT_TRUE(cache.Get(image, quad(3, 5, kW + 1, kH + 1).data(), p));
        cache.EndFrame();
        const SDL_Texture* larger = p.texture;
        for (int flip = 0; flip < 6; ++flip) {
            const bool small = flip % 2 == 0;
            ASSERT_TRUE(cache.Get(image, quad(3, 6, kW + !small, kH + !small).data(), p));
            cache.EndFrame();
            EXPECT_EQ(p.texture, larger);
            EXPECT_EQ(p.w, small ? kW : kW + 1);
            EXPECT_EQ(p.h, small ? kH : kH + 1);
            EXPECT_EQ(p.x, 3);
            EXPECT_EQ(p.y, 6);
            EXPECT_EQ(cache.size(), 1u);
        }
        // One pixel only: a quad two pixels narrower has a copy of its own, beside the larger one
        // for the rest of the frame (drawn the frame before, it may be drawn again), which then
        // goes: with it the cache is past its budget.
        ASSERT_TRUE(cache.Get(image, quad(3, 6, kW - 1, kH + 1).data(), p));
        EXPECT_EQ(p.w, kW - 1);
        EXPECT_EQ(cache.size(), 2u);
        cache.EndFrame();
        EXPECT_EQ(cache.size(), 1u);
        EXPECT_EQ(cache.bytes(), size_t{kW - 1} * (kH + 1) * 4);

        PosedImageCache::Placed a, b;
        ASSERT_TRUE(cache.Get(image, quad(3, 6, 31, 21).data(), a));
        ASSERT_TRUE(cache.Get(image, quad(3, 6, 30, 20).data(), b));
        EXPECT_NE(a.texture, b.texture);
        EXPECT_EQ(b.w, 30);
    }
}

// A copy that cannot be made (an image read on demand whose file no longer reads) is tried
// once while it is asked for every frame, not again at each frame, and again once it has been
// left a frame; a larger copy that failed is never drawn from. A large image is tried from its
// rows first, a small one (decoded whole for its copies) only whole.
TEST(PosedImageCacheTest, ACopyThatCannotBeMadeIsNotRetriedEveryFrame) {
    SoftwareTarget target(64, 64);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    for (const int side : {40, 600}) {
        SCOPED_TRACE(side);
        const bool large =
            side * side * 4 >= static_cast<int>(PosedImageCache::kLargestDecodedKept);
        auto image = std::make_shared<Bitmap>();
        image->width = image->height = side;
        int reads = 0, rowReads = 0;
        image->source = [&reads](Bitmap&) { return ++reads, false; };
        image->rows = [&rowReads](const Bitmap::RowSink&) { return ++rowReads, false; };
        {
            PosedImageCache cache(r, size_t{64} << 20);
            auto quad = [](float w, float h) {
                const Color32 c{255, 255, 255, 255};
                return std::vector<DrawVertex>{{{2, 3}, c, {0, 0}},
                                               {{2 + w, 3}, c, {1, 0}},
                                               {{2 + w, 3 + h}, c, {1, 1}},
                                               {{2, 3 + h}, c, {0, 1}}};
            };
            PosedImageCache::Placed p;
            for (int frame = 0; frame < 5; ++frame) {
                EXPECT_FALSE(cache.Get(image, quad(601, 501).data(), p));
                cache.EndFrame();
            }
            EXPECT_EQ(reads, 1);
            EXPECT_EQ(rowReads, large ? 1 : 0);
            EXPECT_EQ(cache.bytes(), 0u);
            // The quad a pixel smaller would be drawn from the larger copy: there is none.
            EXPECT_FALSE(cache.Get(image, quad(600, 500).data(), p));
            EXPECT_EQ(reads, 2);
            cache.EndFrame();
            cache.EndFrame();  // neither asked for in this frame: both go
            EXPECT_EQ(cache.size(), 0u);
            EXPECT_FALSE(cache.Get(image, quad(601, 501).data(), p));
            EXPECT_EQ(reads, 3);
        }
    }
}

// A small image read on demand keeps no pixels once posed, unless it is posed again soon: then a
// sprite that keeps turning is read once more, and its pixels kept while copies of it are made;
// left unposed for kKeepDecodedFrames they go (and are read again for its next poses). Its
// copies show what copies of the image held whole show.
TEST(PosedImageCacheTest, ASpriteReadOnDemandKeepsItsPixelsOnlyWhileItKeepsTurning) {
    SoftwareTarget target(64, 64);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    auto whole = std::make_shared<Bitmap>(24, 20);
    for (int y = 0; y < whole->height; ++y)
        for (int x = 0; x < whole->width; ++x)
            whole->at(x, y) = {uint8_t(x * 9), uint8_t(y * 11), uint8_t(100 + x), uint8_t(x * y)};
    auto onDemand = std::make_shared<Bitmap>();
    onDemand->width = whole->width, onDemand->height = whole->height;
    int reads = 0;
    onDemand->source = [&](Bitmap& into) { return ++reads, into = *whole, true; };
    {
        PosedImageCache held(r), read(r);
        auto quad = [](float degrees) {
            const float c = std::cos(degrees * 3.14159265f / 180),
                        s = std::sin(degrees * 3.14159265f / 180);
            const Vec2 o{30, 20}, ex{24 * c, 24 * s}, ey{-20 * s, 20 * c};
            const Color32 w{255, 255, 255, 255};
            return std::vector<DrawVertex>{
                {o, w, {0, 0}}, {o + ex, w, {1, 0}}, {o + ex + ey, w, {1, 1}}, {o + ey, w, {0, 1}}};
        };
        auto pixels = [](const PosedImageCache::Placed& p) {
            std::vector<uint32_t> out(static_cast<size_t>(p.w) * p.h);
            void* at = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(p.texture, nullptr, &at, &pitch) != 0) return out;
            for (int y = 0; y < p.h; ++y)
                std::memcpy(&out[static_cast<size_t>(y) * p.w],
                            static_cast<uint8_t*>(at) + static_cast<size_t>(y) * pitch,
                            static_cast<size_t>(p.w) * 4);
            SDL_UnlockTexture(p.texture);
            return out;
        };
        for (int frame = 0; frame < 30; ++frame) {
            PosedImageCache::Placed a, b;
            ASSERT_TRUE(held.Get(whole, quad(frame * 3.0f).data(), a));
            ASSERT_TRUE(read.Get(onDemand, quad(frame * 3.0f).data(), b));
            EXPECT_EQ(pixels(b), pixels(a));
            if (frame == 0) {
                EXPECT_EQ(read.decodedBytes(), 0u);  // posed once so far: nothing kept
            }
            held.EndFrame();
            read.EndFrame();
        }
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(read.decodedBytes(), whole->pixels.size() * 4);
        EXPECT_EQ(held.decodedBytes(), 0u);  // an image holding its pixels needs no copy of them
        for (uint64_t i = 0; i < PosedImageCache::kKeepDecodedFrames; ++i)
            read.EndFrame();
        EXPECT_EQ(read.decodedBytes(), 0u);
        PosedImageCache::Placed p;
        ASSERT_TRUE(read.Get(onDemand, quad(200).data(), p));
        EXPECT_EQ(reads, 3);
        EXPECT_EQ(read.decodedBytes(), 0u);
    }
}

// A texture in the target's own format (converted a band of rows at a time) holds the image's
// pixels, every row of it: a picture of more than one band, its last one short, drawn one to
// one shows what its RGBA32 texture shows.
TEST(TextureCacheTest, ATextureInAnotherFormatHoldsEveryRowOfItsImage) {
    constexpr int kW = 37, kH = 150;
    auto image = std::make_shared<Bitmap>(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image->at(x, y) = {uint8_t(x * 7), uint8_t(y), uint8_t(x ^ y), 255};
    std::vector<uint32_t> shown[2];
    for (int k = 0; k < 2; ++k) {
        SoftwareTarget target(kW, kH, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target.renderer, nullptr);
        {
            TextureCache cache(target.renderer, k == 0 ? SDL_PIXELFORMAT_ARGB8888 : 0);
            SDL_Texture* t = cache.Get(image);
            ASSERT_NE(t, nullptr);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(target.renderer, t, nullptr, nullptr);
            SDL_RenderFlush(target.renderer);
        }
        const SDL_Surface* s = target.surface;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                shown[k].push_back(static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[0][static_cast<size_t>(kH - 1) * kW + 3], shown[0][3]);  // not one row over
}

// A texture lives while its image is drawn; one left undrawn (a scene's art, kept by the art
// caches for its next visit) goes after kIdleFrames and comes back when drawn again, and one
// whose image is gone goes at the frame's end. A failed upload stays listed: not retried.
TEST(TextureCacheTest, TexturesGoWithTheirImageOrWhenLeftUndrawn) {
    SoftwareTarget target(16, 16);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    {
        TextureCache cache(r);
        auto drawn = Solid(8, 8), left = Solid(8, 8), gone = Solid(8, 8);
        auto broken = std::make_shared<Bitmap>();
        broken->width = broken->height = 8;  // and no pixels
        ASSERT_TRUE(cache.Get(left));
        ASSERT_TRUE(cache.Get(gone));
        EXPECT_FALSE(cache.Get(broken));
        gone.reset();
        for (uint64_t frame = 0; frame <= TextureCache::kIdleFrames; ++frame) {  // 0: drawn
            ASSERT_TRUE(cache.Get(drawn));
            cache.EndFrame();
            if (frame == 0) {
                EXPECT_EQ(cache.size(), 3u) << "the gone image's texture stayed";
            }
        }
        EXPECT_EQ(cache.size(), 2u) << "the undrawn texture stayed";
        ASSERT_TRUE(cache.Get(left));  // drawn again: uploaded again
        EXPECT_EQ(cache.size(), 3u);
    }
}

// Rectangles of one image gather into one run, drawn when it ends; a posed copy drawn between
// two of them must not be covered by the first. Red and blue are one-to-one rectangles of one
// image (so one run but for the copy), green a turned sprite in between.
TEST_F(RenderTest, PosedCopyBetweenRectanglesOfOneImageKeepsTheDrawOrder) {
    auto image = Solid(150, 150);
    const float oneToOne = 960 / 12.8f;
    SpriteRenderer& red = AddSprite("red", {0, 0, 0}, kRed, 0, image);
    red.sprite.pixelsPerUnit = oneToOne;  // 2 x 2 units
    red.color = {1, 0, 0, 1};
    SpriteRenderer& green = AddSprite("green", {0, 0, 0}, kRed, 0, image);
    green.sprite.pixelsPerUnit = 2 * oneToOne;  // 1 x 1 unit, turned
    green.transform().setEulerAngles({0, 0, 30});
    green.color = {0, 1, 0, 1};
    green.sortingOrder = 1;
    SpriteRenderer& blue = AddSprite("blue", {0, 0, 0}, kRed, 0, image);
    blue.sprite.w = blue.sprite.h = 30;  // 0.4 x 0.4 units of the same image
    blue.sprite.pixelsPerUnit = oneToOne;
    blue.color = {0, 0, 1, 1};
    blue.sortingOrder = 2;
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0, 0, 0}), kBlue);
    EXPECT_TRUE(Near(PixelAtWorld(frame, *camera, {0.3f, 0, 0}), kGreen));
    EXPECT_EQ(PixelAtWorld(frame, *camera, {0.8f, 0.8f, 0}), kRed);
}

// One run per image and variant: a change of either starts a new SDL call with its own
// texture, an image that could not be uploaded is skipped (not drawn as a solid block), and a
// coordinate past the image's edge spoils nothing else of its run.
TEST(RunBatcherTest, EachQuadShowsItsOwnImageAndVariant) {
    constexpr int kSide = 20;
    SoftwareTarget target(8 * kSide, kSide);
    SDL_Renderer* r = target.renderer;
    ASSERT_NE(r, nullptr);
    auto halves = std::make_shared<Bitmap>(kSide, kSide, kRed);  // red | green
    for (int y = 0; y < kSide; ++y)
        for (int x = kSide / 2; x < kSide; ++x)
            halves->at(x, y) = kGreen;
    auto blue = Solid(kSide, kSide, kBlue);
    auto broken = std::make_shared<Bitmap>();
    broken->width = broken->height = kSide;  // and no pixels
    constexpr Color32 kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
    struct Step {
        const char* name;
        std::shared_ptr<const Bitmap> image;
        int flips;
        float u0, u1;
        Color32 left, right;  // as drawn
    };
    const Step steps[] = {
        {"halves", halves, 0, 0, 1, kRed, kGreen},
        {"halves, mirrored", halves, kFlipX, 0, 1, kGreen, kRed},
        {"another image", blue, 0, 0, 1, kBlue, kBlue},
        {"halves again", halves, 0, 0, 1, kRed, kGreen},
        {"untextured", nullptr, 0, 0, 1, kWhite, kWhite},
        {"not uploaded", broken, 0, 0, 1, kBlack, kBlack},
        {"halves, then in the same run", halves, 0, 0, 1, kRed, kGreen},
        {"its right half cut past the edge", halves, 0, 0.5f, 1.5f, kGreen, kGreen},
    };
    {
        TextureCache cache(r);
        RunBatcher runs;
        for (int frame = 0; frame < 2; ++frame) {  // the second reuses the first's arrays
            SCOPED_TRACE(frame);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            runs.Begin(r, cache);
            float x = 0;
            for (const Step& s : steps) {
                const DrawVertex q[4] = {{{x, 0}, kWhite, {s.u0, 0}},
                                         {{x + kSide, 0}, kWhite, {s.u1, 0}},
                                         {{x + kSide, kSide}, kWhite, {s.u1, 1}},
                                         {{x, kSide}, kWhite, {s.u0, 1}}};
                const int idx[6] = {0, 1, 2, 0, 2, 3};
                runs.Use(s.image, s.flips);
                runs.Append(q, idx, 6);
                x += kSide;
            }
            runs.Flush();
            SDL_RenderFlush(r);
            auto at = [&](int px) {
                const auto* row = static_cast<const uint8_t*>(target.surface->pixels) +
                                  static_cast<size_t>(kSide / 2) * target.surface->pitch;
                return reinterpret_cast<const Color32*>(row)[px];
            };
            for (size_t i = 0; i < std::size(steps); ++i) {
                SCOPED_TRACE(steps[i].name);
                const int left = static_cast<int>(i) * kSide;
                EXPECT_TRUE(Near(at(left + 4), steps[i].left));
                EXPECT_TRUE(Near(at(left + kSide - 5), steps[i].right));
            }
        }
    }
}

TEST_F(RenderTest, ScreenshotWritesAPngOfTheScreenSize) {
    Screen::SetSize(320, 480);
    AddSprite("s", {0, 0, 0});
    const std::string path = test::TempPath("render_test_shot.png");
    ASSERT_TRUE(Renderer::Screenshot(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_TRUE(in);
    EXPECT_EQ(head[1], 'P');
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 480);
    std::remove(path.c_str());
}

TEST_F(RenderTest, ScreenshotFailuresAreReportedNotHidden) {
    EXPECT_FALSE(Renderer::Screenshot("/nonexistent-dir/x.png"));
    EXPECT_TRUE(
        Log::Contains("png: cannot write /nonexistent-dir/x.png: No such file or directory"));
    Bitmap inconsistent;
    inconsistent.width = inconsistent.height = 4;  // and no pixels
    const std::string path = test::TempPath("render_test_bad.png");
    EXPECT_FALSE(WritePng(path, inconsistent));
    EXPECT_TRUE(
        Log::Contains("png: cannot write " + path + ": the image has no pixels of its size"));
    EXPECT_FALSE(std::ifstream(path).good());
    Screen::SetSize(0, 960);  // e.g. a minimised window reported no size
    Bitmap frame;
    EXPECT_FALSE(Renderer::RenderToBitmap(frame));
    EXPECT_TRUE(Log::Contains("render: cannot render a frame of 0x960 pixels"));
}

TEST_F(RenderTest, FrameWithoutACameraShowsOnlyOverlays) {
    Destroy(camera->gameObject());
    RunFrame(1.0f / 60);
    AddSprite("s", {0, 0, 0});
    EXPECT_EQ(Build().vertices.size(), 0u);
    Bitmap frame;
    ASSERT_TRUE(Renderer::RenderToBitmap(frame));
    EXPECT_EQ(frame.at(270, 480), (Color32{0, 0, 0, 255}));
}

// --- an attached target: the render phase and the texture cache -----------------------------

class AttachedRenderTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        target = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(target, nullptr);
        Renderer::Attach(target);
    }
    void TearDown() override {
        RenderTest::TearDown();  // detaches before the SDL renderer goes
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
    }
    // As the window loop does: the frame, then the drawing.
    static void FrameAndDraw() {
        RunFrame(1.0f / 60);
        Renderer::RenderFrame();
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
};

TEST_F(AttachedRenderTest, OnlyRenderFrameDrawsAndOnlyWhileAttached) {
    AddSprite("s", {0, 0, 0});
    RunFrame(1.0f / 60);  // the frame itself draws nothing
    EXPECT_EQ(Renderer::lastDrawList().vertices.size(), 0u);
    Renderer::RenderFrame();
    EXPECT_EQ(Renderer::lastDrawList().vertices.size(), 4u);
    Renderer::Attach(nullptr);
    Renderer::RenderFrame();
    EXPECT_EQ(Renderer::lastDrawList().vertices.size(), 0u);
}

// A frame that would show what the target already shows is not drawn again (the window loop
// then presents nothing): every change of the picture draws, and so does a redraw asked for.
TEST_F(AttachedRenderTest, AnUnchangedFrameIsNotDrawnAgain) {
    auto image = Solid(8, 8);
    SpriteRenderer& sr = AddSprite("s", {0, 0, 0}, kRed, 0, image);
    RunFrame(1.0f / 60);
    EXPECT_TRUE(Renderer::RenderFrameIfChanged());  // the first
    EXPECT_FALSE(Renderer::RenderFrameIfChanged());
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"moved",
         [&] {
             sr.transform().setPosition({0.5f, 0, 0});
         }},
        {"tinted",
         [&] {
             sr.color = {1, 1, 1, 0.5f};
         }},
        {"another image", [&] { sr.sprite.image = Solid(8, 8, kRed); }},
        {"changed in place", [&] { Renderer::InvalidateTexture(sr.sprite.image.get()); }},
        {"camera colour",
         [&] {
             camera->backgroundColor = {0, 1, 0, 1};
         }},
        {"window size", [&] { Screen::SetSize(600, 960); }},
        {"hidden", [&] { sr.setEnabled(false); }},
        {"asked for", [] { Renderer::Redraw(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        EXPECT_TRUE(Renderer::RenderFrameIfChanged());
        EXPECT_FALSE(Renderer::RenderFrameIfChanged());
    }
    Renderer::RenderFrame();  // always draws
    EXPECT_FALSE(Renderer::RenderFrameIfChanged());
}

TEST_F(AttachedRenderTest, ImagesUploadOnceAndTheirTexturesGoWithThem) {
    auto shared = Solid(8, 8);
    AddSprite("a", {0, 0, 0}, kRed, 0, shared);
    AddSprite("b", {1, 0, 0}, kRed, 0, shared);
    SpriteRenderer& own = AddSprite("c", {-1, 0, 0});
    shared.reset();  // the sprites hold the only owners now
    FrameAndDraw();
    FrameAndDraw();
    EXPECT_EQ(Renderer::textureCount(), 2u);

    Destroy(own.gameObject());
    FrameAndDraw();  // the last frame's draw list still held the image
    FrameAndDraw();
    EXPECT_EQ(Renderer::textureCount(), 1u);
}

}  // namespace
}  // namespace sv
