/*
 * Checks the painting canvas and the sprites made with it, mostly by measuring pixels instead of
 * comparing with stored pictures. The paint tests draw on a Canvas, turn it into a Bitmap and
 * compare its alpha and colours with values worked out by hand. The sprite tests share one table
 * of named builders, which feeds the size, border and fingerprint checks. Sprites come from a
 * process-wide store, so tests here see art that earlier ones built unless they release the caches
 * first. The last test starts this same program again and compares pixel hashes between the two
 * processes.
 */
#include "content/art/art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "content/art/build.h"
#include "content/art/paint.h"
#include "content/ui_kit.h"
#include "platform/core/caches.h"

namespace sv::art {
namespace {

constexpr float kPi = 3.14159265f;

float Alpha(const Bitmap& b, int x, int y) {
    return b.at(x, y).a / 255.0f;
}

// A fully covered pixel adds 1 and a half covered one about 0.5, so for a shape filled in opaque
// white the sum estimates its area in pixels.
float AlphaSum(const Bitmap& b) {
    float sum = 0;
    for (const Color32& c : b.pixels)
        sum += c.a / 255.0f;
    return sum;
}

// Counts alpha strictly between 0 and 255. A hard-edged fill gives 0 here, which is how the tests
// tell smooth edges from stepped ones.
int PartialAlphaCount(const Bitmap& b) {
    int n = 0;
    for (const Color32& c : b.pixels)
        n += c.a > 0 && c.a < 255;
    return n;
}

// ---- Shapes ------------------------------------------------------------------------------

struct ShapeCase {
    // Printed by PrintTo and so used as the test's name suffix: it must be unique in its suite and
    // hold just letters, digits and underscores.
    const char* name;
    // A function, so the shape is built inside the running test and not while the table is set up.
    std::function<Shape()> make;
    float area;  // exact area in pixels
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

// One run per ShapeCase; GetParam() hands the test its case.
class ShapeCoverage : public testing::TestWithParam<ShapeCase> {};

// The anti-aliased coverage must add up to the true area (a wrong edge ramp or a wrong
// inside test shows here) and the edge must have intermediate alpha, not just 0 and 255.
TEST_P(ShapeCoverage, AreaMatchesAndEdgesAreSmooth) {
    Canvas c(100, 100);
    c.Fill(GetParam().make(), Color::White());
    Bitmap b = c.ToBitmap();
    // The tolerance is 1.5% of the area plus 2 pixels, so small shapes are not held to a fraction
    // of a pixel. The circle's area is about 2827, which allows an error of about 44.
    EXPECT_NEAR(AlphaSum(b), GetParam().area, GetParam().area * 0.015f + 2);
    EXPECT_GT(PartialAlphaCount(b), 20) << "edges are aliased";
}

INSTANTIATE_TEST_SUITE_P(
    Paint, ShapeCoverage,
    testing::Values(ShapeCase{"circle",
                              [] {
                                  // The centre lies off the pixel grid, so the edge cuts pixels at
                                  // uneven fractions instead of repeating one symmetric pattern.
                                  return Shape::Circle({50.3f, 49.6f}, 30);
                              },
                              kPi * 900},
                    ShapeCase{"ellipse",
                              [] {
                                  // The second argument holds the half axes: the area is pi * 40 *
                                  // 20 = pi * 800.
                                  return Shape::Ellipse({50, 50}, {40, 20});
                              },
                              kPi * 800},
                    ShapeCase{"roundRect",
                              [] {
                                  // The box is 80 by 50. Each corner of radius 10 loses (1 - pi /
                                  // 4) * 100, so the four lose about 86 and 3914 is left.
                                  return Shape::RoundRect({10, 20}, {90, 70}, 10);
                              },
                              80 * 50 - (4 - kPi) * 100},
                    ShapeCase{"convexPolygon",
                              [] {
                                  // Half the cross product of the two sides leaving (10, 10),
                                  // which are (80, 10) and (40, 80): 0.5 * (6400 - 400) = 3000.
                                  return Shape::Polygon({{10, 10}, {90, 20}, {50, 90}});
                              },
                              0.5f * std::fabs(80 * 80 - 10 * 40)},
                    // An arrowhead with a deep notch: concave.
                    ShapeCase{"concavePolygon",
                              [] {
                                  // The full triangle is 90 wide and 90 high, area 4050. The notch
                                  // is 90 wide and reaches from y = 95 up to 60, area 1575, which
                                  // leaves 2475.
                                  return Shape::Polygon({{50, 5}, {95, 95}, {50, 60}, {5, 95}});
                              },
                              0.5f * 90 * 90 - 0.5f * 90 * 35},
                    // A square with a square hole, by the even-odd rule.
                    ShapeCase{
                        "polygonWithHole",
                        [] {
                            // The sides run through the middle of pixels, so even straight edges
                            // give the partial alpha that the test asks for. The area is 6400 -
                            // 1600 = 4800.
                            return Shape::Polygon(std::vector<std::vector<Vec2>>{
                                {{10.5f, 10.5f}, {90.5f, 10.5f}, {90.5f, 90.5f}, {10.5f, 90.5f}},
                                {{30.5f, 30.5f}, {70.5f, 30.5f}, {70.5f, 70.5f}, {30.5f, 70.5f}}});
                        },
                        80 * 80 - 40 * 40},
                    ShapeCase{"thickLine",
                              [] {
                                  // The 8 is the full width and the ends are round: the body is 8
                                  // * 84.85 = 679 and the two half-circle caps of radius 4 add
                                  // about 50.
                                  return Shape::Line({20, 20}, {80, 80}, 8);
                              },
                              8 * std::sqrt(2.0f) * 60 + kPi * 16},
                    ShapeCase{"ring",
                              [] {
                                  // The band is centred on the radius and 6 wide in all, from 27
                                  // to 33: pi * (33 * 33 - 27 * 27) equals 2 * pi * 30 * 6.
                                  return Shape::Ring({50, 50}, 30, 6);
                              },
                              2 * kPi * 30 * 6}),
    testing::PrintToStringParamName());

TEST(Paint, ConcavePolygonLeavesItsNotchEmpty) {
    Canvas c(100, 100);
    c.Fill(Shape::Polygon({{50, 5}, {95, 95}, {50, 60}, {5, 95}}), Color::White());
    Bitmap b = c.ToBitmap();
    // At y = 80 the column x = 50 is inside the outer triangle but below the notch's tip at y =
    // 60. A fill of the convex outline would cover it.
    EXPECT_EQ(Alpha(b, 50, 80), 0.0f);
    EXPECT_EQ(Alpha(b, 50, 40), 1.0f);
}

TEST(Paint, StrokeIsABandAroundTheEdge) {
    Canvas c(100, 100);
    // The width of 4 straddles the edge, so the band runs from radius 28 to 32. The samples below
    // lie at the centre, at about 30 and at about 36.
    c.Stroke(Shape::Circle({50, 50}, 30), 4, Color::White());
    Bitmap b = c.ToBitmap();
    EXPECT_EQ(Alpha(b, 50, 50), 0.0f);
    EXPECT_EQ(Alpha(b, 80, 50), 1.0f);  // on the edge
    EXPECT_EQ(Alpha(b, 86, 50), 0.0f);
    EXPECT_NEAR(AlphaSum(b), 2 * kPi * 30 * 4, 15);
}

// ---- Gradients ---------------------------------------------------------------------------

struct GradientCase {
    const char* name;
    // Held by value and painted over the whole canvas, so no shape edge disturbs the samples.
    Paint paint;
    // Pixel positions on the 100 by 100 canvas, cut to whole numbers before the lookup. The far
    // end is 99, the last valid column or row.
    Vec2 start, end;  // sample points at the two ends
    Color startColor, endColor;
    friend void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }
};

class GradientEnds : public testing::TestWithParam<GradientCase> {};

TEST_P(GradientEnds, EndpointsHaveTheirStopColours) {
    const GradientCase& g = GetParam();
    Canvas c(100, 100);
    c.FillAll(g.paint);
    Bitmap b = c.ToBitmap();
    for (auto [at, want] : {std::pair{g.start, g.startColor}, std::pair{g.end, g.endColor}}) {
        Color32 got = b.at(static_cast<int>(at.x), static_cast<int>(at.y));
        Color32 w = want.ToColor32();
        // Samples fall a little beside the stops, hence 4 levels of slack. With three stops, the
        // centre of column 99 is at 0.995, which is 99% of the way from the middle stop to the
        // last: 2.55 levels off.
        EXPECT_NEAR(got.a, w.a, 4) << at.x << "," << at.y;
        if (w.a == 0) continue;  // a clear pixel has no colour to speak of
        EXPECT_NEAR(got.r, w.r, 4) << at.x << "," << at.y;
        EXPECT_NEAR(got.g, w.g, 4) << at.x << "," << at.y;
        EXPECT_NEAR(got.b, w.b, 4) << at.x << "," << at.y;
    }
}

// One full channel and two empty ones each, so a mixed-up channel shows as an error of 255 levels.
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

// The sample points are where a stop colour is expected, not always the gradient's ends. The case
// linearThreeStops reads its middle stop at x = 50, and radial reads a pixel 45 away from the
// centre with a radius of 40, so the last colour has to hold beyond the radius.
INSTANTIATE_TEST_SUITE_P(
    Paint, GradientEnds,
    testing::Values(GradientCase{"linearHorizontal",
                                 Paint::Linear({0, 0}, {100, 0}, kRed, kBlue),
                                 {0, 50},
                                 {99, 50},
                                 kRed,
                                 kBlue},
                    GradientCase{"linearVertical",
                                 Paint::Linear({0, 0}, {0, 100}, kGreen, kRed),
                                 {50, 0},
                                 {50, 99},
                                 kGreen,
                                 kRed},
                    GradientCase{
                        "linearThreeStops",
                        Paint::Linear({0, 0}, {100, 0}, {{0, kRed}, {0.5f, kGreen}, {1, kBlue}}),
                        {50, 50},
                        {99, 50},
                        kGreen,
                        kBlue},
                    GradientCase{"radial",
                                 Paint::Radial({50.5f, 50.5f}, 40, kBlue, kRed),
                                 {50, 50},
                                 {95, 50},
                                 kBlue,
                                 kRed},
                    GradientCase{"radialToTransparent",
                                 Paint::Radial({50.5f, 50.5f}, 40, kGreen, Color{0, 1, 0, 0}),
                                 {50, 50},
                                 {2, 2},
                                 kGreen,
                                 Color{0, 1, 0, 0}}),
    testing::PrintToStringParamName());

// Five stops must be refused with an exception and not cut down silently; the linearThreeStops
// case shows that three are accepted.
TEST(Paint, TooManyGradientStopsIsAnError) {
    EXPECT_THROW(
        Paint::Linear({0, 0}, {1, 0},
                      {{0, kRed}, {0.25f, kGreen}, {0.5f, kBlue}, {0.75f, kRed}, {1, kGreen}}),
        std::invalid_argument);
}

// Interpolating straight colour toward a transparent black stop would grey the middle.
TEST(Paint, FadeToTransparentKeepsItsHue) {
    Canvas c(100, 10);
    c.FillAll(Paint::Linear({0, 0}, {100, 0}, kRed, Color{0, 0, 0, 0}));
    Color32 mid = c.ToBitmap().at(50, 5);
    // The pixel's centre is 50.5% along, so its alpha is about 0.495 * 255 = 126. Red must still
    // read as nearly 255, since the bitmap holds straight colour, not colour scaled by alpha.
    EXPECT_NEAR(mid.a, 128, 4);
    EXPECT_GE(mid.r, 250);
}

// ---- Compositing -------------------------------------------------------------------------

TEST(Paint, SourceOverMixesPremultiplied) {
    Canvas c(4, 4);
    c.FillAll(kGreen);
    c.FillAll(Color{1, 0, 0, 0.5f});
    // Pixel returns premultiplied values. Half-covering red adds 1 * 0.5, green keeps 1 * (1 -
    // 0.5), and alpha is 0.5 + 1 * 0.5 = 1.
    Color p = c.Pixel(1, 1);
    EXPECT_NEAR(p.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.g, 0.5f, 1e-4f);
    EXPECT_NEAR(p.a, 1.0f, 1e-4f);
}

TEST(Paint, EdgesCarryTheirColourNotBlack) {
    Canvas c(64, 64);
    c.Fill(Shape::Circle({32, 32}, 20), Color::White());
    // The glow adds a wide rim of low alpha, where dividing the colour by alpha again is most
    // sensitive to rounding.
    c.Glow(Shape::Circle({32, 32}, 20), 8, Color::White());
    Bitmap sprite = c.ToBitmap();
    int partial = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            Color32 p = sprite.at(x, y);
            if (p.a == 0) continue;
            partial += p.a < 255;
            // White art must stay white at any visible alpha; the 5 levels below 255 leave room
            // for rounding.
            ASSERT_GE(std::min({p.r, p.g, p.b}), 250) << x << "," << y << " a=" << int(p.a);
        }
    }
    EXPECT_GT(partial, 100);
    // Transparent pixels next to the edge take the edge colour, for filtered sampling.
    int bled = 0;
    // Walks right from the middle of the circle and acts where a visible pixel is followed by a
    // clear one, which is the outer end of the glow.
    for (int x = 33; x < 64; ++x) {
        if (sprite.at(x, 32).a == 0 && sprite.at(x - 1, 32).a > 0) {
            EXPECT_GE(sprite.at(x, 32).r, 250);
            ++bled;
        }
    }
    // Exactly one such step proves that the loop did meet the edge, and that the glow has no gap
    // in this row.
    EXPECT_EQ(bled, 1);
    // Over a blue backdrop, every edge pixel lies between blue and white: no dark rim.
    Canvas back(64, 64);
    // White over blue leaves the blue channel full and raises red and green equally, so the two
    // checks below hold for any alpha. A dark rim would pull blue down.
    back.FillAll(kBlue);
    back.Draw(sprite, 0, 0);
    Bitmap out = back.ToBitmap();
    for (const Color32& p : out.pixels) {
        ASSERT_GE(p.b, 253);
        ASSERT_EQ(p.r, p.g);
    }
}

TEST(Paint, AddBrightensAndEraseCuts) {
    Canvas c(8, 8);
    c.FillAll(Color{0.5f, 0, 0, 1});
    // Radius 0 makes plain rectangles that meet at x = 4, so each blend works on its own half. On
    // the left, red becomes 0.5 + 0.25 and green 0 + 0.5.
    c.Fill(Shape::RoundRect({0, 0}, {4, 8}, 0), Color{0.25f, 0.5f, 0, 1}, Blend::Add);
    c.Fill(Shape::RoundRect({4, 0}, {8, 8}, 0), Color::White(), Blend::Erase);
    EXPECT_NEAR(c.Pixel(1, 1).r, 0.75f, 1e-4f);
    EXPECT_NEAR(c.Pixel(1, 1).g, 0.5f, 1e-4f);
    EXPECT_EQ(c.Pixel(6, 1).a, 0.0f);
}

TEST(Paint, GlowSpreadsBeyondTheShapeAndFades) {
    Canvas c(80, 80);
    c.Glow(Shape::Circle({40, 40}, 10), 12, Color{0, 1, 1, 1});
    // The circle ends 10 pixels from its centre, so the samples lie about 3, 8 and 25 pixels
    // outside it. The last one is well past the spread of 12.
    float near = c.Pixel(53, 40).a, mid = c.Pixel(58, 40).a, far = c.Pixel(75, 40).a;
    EXPECT_GT(near, mid);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(far, 0.01f);
    EXPECT_NEAR(c.Pixel(53, 40).r, 0.0f, 1e-6f);  // tinted cyan
}

// A glow cut by the canvas edge keeps the values of the uncut glow, so art split across two
// canvases (the background pieces) joins up.
TEST(Paint, GlowCutByTheEdgeMatchesTheWholeGlow) {
    // The circle's centre at y = 42 is below the shorter canvas, which ends at y = 40, so most of
    // the shape is off it. A glow worked out from the pixels on the canvas alone would come out
    // weaker there.
    Canvas whole(40, 80), top(40, 40);
    whole.Glow(Shape::Circle({20, 42}, 4), 10, Color::White());
    top.Glow(Shape::Circle({20, 42}, 4), 10, Color::White());
    for (int y = 30; y < 40; ++y)
        EXPECT_FLOAT_EQ(whole.Pixel(20, y).a, top.Pixel(20, y).a);
}

TEST(Paint, GlowUnderGoesBehindExistingArt) {
    Canvas c(40, 40);
    c.Fill(Shape::Circle({20, 20}, 8), kRed);
    // No shape is passed: the glow comes from what is already painted. The opaque red hides it at
    // the centre, and it shows 10 pixels out, just beyond the radius of 8.
    c.GlowUnder(6, kBlue);
    EXPECT_EQ(c.ToBitmap().at(20, 20), (Color32{255, 0, 0, 255}));
    EXPECT_GT(c.Pixel(30, 20).b, 0.0f);
}

TEST(Paint, MirrorXClosesBothHalves) {
    // Points on the axis x = 50 are not repeated, so three points become four and not six. The new
    // one is (2 * 50 - 60, 50) = (40, 50), added after the given ones.
    std::vector<Vec2> outline = MirrorX({{50, 0}, {60, 50}, {50, 100}}, 50);
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[3], (Vec2{40, 50}));
}

// ---- Sprites -----------------------------------------------------------------------------

struct SpriteCase {
    // More than a label: tests skip cases by this name, and the fingerprint map uses it as its
    // key. It must be unique and free of spaces, because the child's output is read back as one
    // word.
    std::string name;
    std::function<Sprite()> make;
    // Inclusive bounds. At 100 pixels a unit, 0.9 to 1.3 means 90 to 130 pixels; equal bounds fix
    // the size exactly.
    float minW, maxW, minH, maxH;  // world units
};

// An entry added here is taken up by the size, border and fresh-process tests without further
// work.
std::vector<SpriteCase> AllSprites() {
    std::vector<SpriteCase> v;
    for (int i = 0; i < 5; ++i)
        v.push_back({"Ship" + std::to_string(i), [i] { return Ship(i); }, 0.9f, 1.3f, 0.9f, 1.3f});
    for (int i = 0; i < 3; ++i)
        v.push_back(
            {"Enemy" + std::to_string(i), [i] { return Enemy(i); }, 0.8f, 1.0f, 0.7f, 1.0f});
    for (int i = 0; i < 2; ++i)
        v.push_back({"Boss" + std::to_string(i), [i] { return Boss(i); }, 2.8f, 3.2f, 1.8f, 2.4f});
    for (int i = 0; i < 3; ++i)
        v.push_back({"EnemyBullet" + std::to_string(i), [i] { return EnemyBullet(i); }, 0.2f, 0.3f,
                     0.2f, 0.36f});
    v.push_back({"ShipHitEffect", ShipHitEffect, 1.2f, 1.6f, 1.2f, 1.6f});
    v.push_back({"ShieldBubble", ShieldBubble, 1.8f, 1.8f, 1.8f, 1.8f});
    v.push_back({"EngineFlame", EngineFlame, 0.3f, 0.5f, 0.5f, 0.8f});
    v.push_back({"Escort", Escort, 0.4f, 0.7f, 0.4f, 0.7f});
    v.push_back({"Shot", Shot, 0.12f, 0.18f, 0.45f, 0.5f});
    v.push_back({"BigShot", BigShot, 0.55f, 0.7f, 0.55f, 0.7f});
    v.push_back({"HealthPickup", HealthPickup, 0.55f, 0.7f, 0.55f, 0.7f});
    v.push_back({"BigShotPickup", BigShotPickup, 0.55f, 0.7f, 0.55f, 0.7f});
    v.push_back({"HealthSparkle", HealthSparkle, 0.75f, 0.85f, 0.75f, 0.85f});
    v.push_back({"PowerSparkle", PowerSparkle, 0.75f, 0.85f, 0.75f, 0.85f});
    v.push_back({"HitSpark", HitSpark, 0.3f, 0.5f, 0.3f, 0.5f});
    v.push_back({"Background0", [] { return Background(0); }, 7.2f, 7.2f, 18.95f, 18.95f});
    v.push_back({"Background1", [] { return Background(1); }, 7.2f, 7.2f, 18.95f, 18.95f});
    v.push_back({"Panel", Panel, 1.28f, 1.28f, 1.28f, 1.28f});
    v.push_back({"Button", Button, 2.4f, 2.4f, 0.88f, 0.88f});
    v.push_back({"HpBarFrame", HpBarFrame, 4.2f, 4.2f, 0.44f, 0.44f});
    v.push_back({"HpBarFill", HpBarFill, 4.08f, 4.08f, 0.32f, 0.32f});
    v.push_back({"Logo", Logo, 3.2f, 3.2f, 3.2f, 3.2f});
    // Plain function pointers suffice because these builders take no argument; each is turned into
    // a std::function when it is pushed.
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, Sprite (*)()>>{
             {"IconSettings", IconSettings},
             {"IconDoubleScore", IconDoubleScore},
             {"IconShield", IconShield},
             {"IconShare", IconShare},
             {"IconChallenge", IconChallenge},
             {"IconRank", IconRank},
             {"IconClose", IconClose},
             {"IconPlay", IconPlay}})
        v.push_back({name, fn, 0.96f, 0.96f, 0.96f, 0.96f});
    for (int s = 0; s < 2; ++s) {
        for (int f = 0; f < 8; ++f) {
            float size = s == 0 ? 1.2f : 3.2f;
            // Both indices are captured by value, since the builders run after these loops have
            // ended. Frame 5 of the large set is named Explosion1_5 and must be 320 pixels square.
            v.push_back({"Explosion" + std::to_string(s) + "_" + std::to_string(f),
                         [s, f] { return ExplosionFrames(s)[f]; }, size, size, size, size});
        }
    }
    return v;
}

TEST(Sprites, HaveTheirSizesAndSmoothVisibleArt) {
    for (const SpriteCase& sc : AllSprites()) {
        SCOPED_TRACE(sc.name);
        Sprite s = sc.make();
        ASSERT_TRUE(s);
        EXPECT_EQ(s.pixelsPerUnit, 100.0f);
        Vec2 size = s.worldSize();
        // The small slack keeps float rounding from failing a sprite whose size equals its bound.
        EXPECT_GE(size.x, sc.minW - 1e-4f);
        EXPECT_LE(size.x, sc.maxW + 1e-4f);
        EXPECT_GE(size.y, sc.minH - 1e-4f);
        EXPECT_LE(size.y, sc.maxH + 1e-4f);
        const Bitmap& b = *s.image;
        ASSERT_EQ(b.pixels.size(), static_cast<size_t>(b.width) * b.height);
        // At least 2% of the area must be covered: for a 120 by 120 image, the equal of 288 opaque
        // pixels.
        EXPECT_GT(AlphaSum(b), 0.02f * b.width * b.height) << "nearly empty";
        // A find from the back limited to position 0 is a test for a prefix. Backgrounds are
        // opaque all over, so they have no partial alpha to look for.
        if (sc.name.rfind("Background", 0) != 0) {
            EXPECT_GT(PartialAlphaCount(b), 0) << "edges are aliased";
        }
    }
}

// Art other than backgrounds and 9-slice skins must fade out before the bitmap's border, or
// the sprite shows a hard cut where its glow was clipped.
TEST(Sprites, FadeOutBeforeTheirBorder) {
    for (const SpriteCase& sc : AllSprites()) {
        // Skipped by name: the backgrounds and the bar's fill, which reach their borders. The rest
        // of the table, Panel and Button included, has to pass.
        if (sc.name.rfind("Background", 0) == 0 || sc.name == "HpBarFill") continue;
        SCOPED_TRACE(sc.name);
        // The Sprite is a temporary, so the bitmap stays alive through the art's store. Releasing
        // the caches inside this loop would leave the reference dangling.
        const Bitmap& b = *sc.make().image;
        float worst = 0;
        for (int x = 0; x < b.width; ++x)
            worst = std::max({worst, Alpha(b, x, 0), Alpha(b, x, b.height - 1)});
        for (int y = 0; y < b.height; ++y)
            worst = std::max({worst, Alpha(b, 0, y), Alpha(b, b.width - 1, y)});
        // The highest alpha on the four border lines counts, not the mean: 30 of 255 passes and 31
        // does not.
        EXPECT_LT(worst, 0.12f);
    }
}

// ---- Readability -------------------------------------------------------------------------

// The colour that the art shows where it covers `below` (straight alpha, 0-1 channels).
Color Over(Color32 top, Color below) {
    // Alpha comes out as 1, so `below` has to be opaque. White with alpha 128 over black gives
    // about 0.5 in each channel.
    const float a = top.a / 255.0f;
    return {top.r / 255.0f * a + below.r * (1 - a), top.g / 255.0f * a + below.g * (1 - a),
            top.b / 255.0f * a + below.b * (1 - a), 1};
}

// WCAG's contrast ratio of two opaque colours.
float Contrast(Color x, Color y) {
    // Channels are made linear before they are weighted, as light adds up in linear values and not
    // in stored ones.
    auto luminance = [](Color c) {
        auto lin = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    // The 0.05 keeps the divisor above zero for black. White on black gives 1.05 / 0.05 = 21 and
    // equal colours give 1; the larger value goes on top, so the order of the arguments does not
    // matter.
    const float a = luminance(x) + 0.05f, b = luminance(y) + 0.05f;
    return std::max(a, b) / std::min(a, b);
}

// The hit-point number sits on its plate, centred on the bar: over every pixel it may cover,
// with the bar full or empty, the text keeps the 4.5:1 that text needs to be read at a glance.
TEST(Readability, HitPointNumberReadsOverTheWholeBar) {
    const Bitmap &frame = *HpBarFrame().image, &fill = *HpBarFill().image,
                 &plate = *HpReadout().image;
    // All three images share one centre. The frame is 420 by 44 and the fill 408 by 32, so the
    // fill starts at (6, 6) in the frame.
    const int plateX = (frame.width - plate.width) / 2, plateY = (frame.height - plate.height) / 2;
    const int fillX = (frame.width - fill.width) / 2, fillY = (frame.height - fill.height) / 2;
    // Starts above 21, the highest ratio there is, so the first pixel measured replaces it.
    float worst = 100;
    for (bool full : {true, false}) {
        for (int y = 0; y < plate.height; ++y) {
            for (int x = 0; x < plate.width; ++x) {
                if (plate.at(x, y).a < 255 * 0.7f) continue;  // the plate's rounded rim
                const int fx = plateX + x, fy = plateY + y;
                // Layers go on from the back: black backdrop, frame, fill if the bar is full, then
                // plate. The text colour is compared with the result, so the order matters
                // wherever a layer is translucent.
                Color c = Over(frame.at(fx, fy), Color::Black());
                // Moves from frame to fill coordinates. The plate must lie inside the fill's
                // rectangle for this lookup to stay in range.
                if (full) c = Over(fill.at(fx - fillX, fy - fillY), c);
                worst = std::min(worst, Contrast(content::ui::kText, Over(plate.at(x, y), c)));
            }
        }
    }
    EXPECT_GE(worst, 4.5f);
}

// The main hue of a sprite's coloured pixels, in degrees (a mean of hue angles weighted by how
// visible and how saturated each pixel is).
float MainHue(const Bitmap& b) {
    float sx = 0, sy = 0;
    for (const Color32& p : b.pixels) {
        const float r = p.r / 255.0f, g = p.g / 255.0f, bl = p.b / 255.0f;
        const float hi = std::max({r, g, bl}), lo = std::min({r, g, bl});
        // Greyish pixels have no clear hue and would add noise. The test also keeps the divisions
        // below away from zero.
        if (hi <= 0 || hi - lo < 0.2f) continue;
        // Hue in sixths of a circle, by the strongest channel: red lies around 0, green around 2,
        // blue around 4. Pure blue gives 4, which becomes 240 degrees.
        float h = hi == r   ? (g - bl) / (hi - lo)
                  : hi == g ? 2 + (bl - r) / (hi - lo)
                            : 4 + (r - g) / (hi - lo);
        h *= 60 * kPi / 180;
        const float w = p.a / 255.0f * (hi - lo);
        // Hues are added as vectors because angles wrap: 350 and 10 degrees must average to 0,
        // where a plain mean would give 180.
        sx += w * std::cos(h);
        sy += w * std::sin(h);
    }
    // atan2 returns -180 to 180, so negative angles are moved up by 360. With no coloured pixel
    // both sums are 0 and the result is 0, the same as for red.
    float deg = std::atan2(sy, sx) * 180 / kPi;
    return deg < 0 ? deg + 360 : deg;
}

// An enemy bullet must never be taken for one of the craft that fire it: its hue stands well
// apart from every enemy's, escort's and boss's.
TEST(Readability, EnemyBulletsStandApartFromEveryEnemy) {
    std::vector<std::pair<std::string, Sprite>> craft = {{"Escort", Escort()}};
    for (int i = 0; i < 3; ++i)
        craft.push_back({"Enemy" + std::to_string(i), Enemy(i)});
    for (int i = 0; i < 2; ++i)
        craft.push_back({"Boss" + std::to_string(i), Boss(i)});
    for (int k = 0; k < 3; ++k) {
        const float bullet = MainHue(*EnemyBullet(k).image);
        for (const auto& [name, sprite] : craft) {
            const float d = std::fabs(bullet - MainHue(*sprite.image));
            // The shorter way round the circle: hues of 350 and 20 differ by 330 directly but by
            // 30 in truth, which is too close.
            EXPECT_GE(std::min(d, 360 - d), 40.0f) << "EnemyBullet" << k << " beside " << name;
        }
    }
}

TEST(Sprites, AreBuiltOnceAndShared) {
    // Compares the image pointers, not the pixels: equal pointers mean a shared build, and a
    // different index must have its own.
    EXPECT_EQ(Ship(2).image, Ship(2).image);
    EXPECT_NE(Ship(2).image, Ship(3).image);
    EXPECT_EQ(ExplosionFrames(0)[3].image, ExplosionFrames(0)[3].image);
}

// Art registered under one key is one build, whichever builder asks for it.
TEST(Sprites, OneKeyIsOneBuildAcrossCallers) {
    int builds = 0;
    // The two builders return different numbers, so the result shows which one ran. The key must
    // be new to this process, or the first ask could find a stored value and leave the count at 0.
    auto build = [&] {
        ++builds;
        return 7;
    };
    const int a = detail::Memo<int>("art-test-key", build);
    const int b = detail::Memo<int>("art-test-key", [&] {
        ++builds;
        return 8;
    });
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(builds, 1);
}

// Low memory empties the art's stores: a sprite in use keeps its image, and the next ask builds
// the same pixels again.
TEST(Sprites, ReleasedArtIsBuiltAgainTheSame) {
    // Holding these copies keeps the old bitmaps alive, so a new build cannot land at the same
    // address and the pointer comparison below means something.
    const Sprite held = Ship(1);
    const std::vector<Sprite> frames = ExplosionFrames(1);
    const std::string released = Caches::ReleaseAll();
    // The report has to name both stores, which shows that single sprites and explosion sequences
    // were each released.
    EXPECT_NE(released.find(" sprites"), std::string::npos) << released;
    EXPECT_NE(released.find(" sprite sequences"), std::string::npos) << released;

    const Sprite again = Ship(1);
    EXPECT_NE(again.image, held.image);
    EXPECT_EQ(again.image->pixels, held.image->pixels);
    EXPECT_EQ(ExplosionFrames(1)[5].image->pixels, frames[5].image->pixels);
    EXPECT_EQ(Ship(1).image, again.image);  // built once again, then shared as before
}

// A release while the scene-preparation worker builds: the builds under way finish for their
// callers, and every sprite comes out whole (ASan and TSan builds watch this one).
TEST(Sprites, ReleaseDuringABuildIsSafe) {
    // Starts with empty stores, so the worker has art to build and does not merely find it.
    Caches::ReleaseAll();
    std::thread worker([] { PrepareAll(); });
    // Yielding between releases lets the worker make progress, so that they can fall at different
    // points of its builds.
    for (int i = 0; i < 50; ++i) {
        Caches::ReleaseAll();
        std::this_thread::yield();
    }
    worker.join();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Ship(i).image->pixels.size(),
                  static_cast<size_t>(Ship(i).image->width) * Ship(i).image->height);
}

TEST(Sprites, ConcurrentFirstCallsShareOneBuild) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element without a lock and nothing is
    // moved. The values are read after all joins.
    std::vector<const Bitmap*> seen(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&seen, i] { seen[i] = Boss(1).image.get(); });
    for (auto& t : threads)
        t.join();
    for (const Bitmap* b : seen)
        EXPECT_EQ(b, seen[0]);
}

struct BadIndex {
    // Also the text expected in the exception's message, so it must match the call in the lambda.
    const char* name;
    std::function<void()> call;
};

// Apart from Ship(-1), each index is the first one past the end: ships run from 0 to 4, enemies
// from 0 to 2, bosses from 0 to 1.
TEST(Sprites, RejectIndicesOutOfRange) {
    for (const BadIndex& bad :
         std::initializer_list<BadIndex>{{"Ship(5)", [] { Ship(5); }},
                                         {"Ship(-1)", [] { Ship(-1); }},
                                         {"Enemy(3)", [] { Enemy(3); }},
                                         {"Boss(2)", [] { Boss(2); }},
                                         {"EnemyBullet(3)", [] { EnemyBullet(3); }},
                                         {"ExplosionFrames(2)", [] { ExplosionFrames(2); }},
                                         {"Background(2)", [] { Background(2); }}}) {
        try {
            bad.call();
            ADD_FAILURE() << bad.name << " did not throw";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(bad.name), std::string::npos) << e.what();
        }
    }
}

// Columns [lo, hi] of the visible art in rows [y0, y1); lo > hi when empty.
std::pair<int, int> Span(const Bitmap& b, int y0, int y1) {
    // These start values make an empty range come out as lo > hi. Visible means alpha above 128,
    // so faint glow does not widen the span; art in columns 40 to 59 gives {40, 59}, which is 20
    // wide.
    int lo = b.width, hi = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.at(x, y).a > 128) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    return {lo, hi};
}

// Ships point up the screen, the opposition down: the art's leading end is one narrow,
// centred tip.
TEST(Sprites, ShipsFaceUpAndEnemiesFaceDown) {
    auto check = [](const std::string& what, const Bitmap& b, bool noseUp) {
        // The band is a twelfth of the height, so the check scales with the sprite: 9 rows for a
        // height of 110, and never fewer than 2.
        int h = b.height, band = std::max(2, h / 12);
        // The outermost visible row in the facing direction, then a band behind it.
        int edge = noseUp ? 0 : h - 1, step = noseUp ? 1 : -1;
        // Steps inward past rows that hold nothing but glow. The art needs at least one pixel
        // above alpha 128, because that is what ends the walk.
        while (Span(b, edge, edge + 1).first > Span(b, edge, edge + 1).second)
            edge += step;
        // Span leaves out its end row, hence the + 1 when facing down: with edge 90 and band 8 it
        // reads rows 83 to 90.
        auto [lo, hi] = noseUp ? Span(b, edge, edge + band) : Span(b, edge - band + 1, edge + 1);
        EXPECT_LT(hi - lo + 1, b.width * 0.3f) << what << " tip is not narrow";
        // The middle of the span may be off by 8% of the width, 8 pixels in a sprite 100 wide.
        EXPECT_NEAR((lo + hi) / 2.0f, b.width / 2.0f, b.width * 0.08f) << what << " tip off centre";
    };
    for (int i = 0; i < 5; ++i)
        check("Ship" + std::to_string(i), *Ship(i).image, true);
    for (int i = 0; i < 3; ++i)
        check("Enemy" + std::to_string(i), *Enemy(i).image, false);
    for (int i = 0; i < 2; ++i)
        check("Boss" + std::to_string(i), *Boss(i).image, false);
}

struct Look {
    // Mean colour of the solid pixels and the share of the bitmap they fill, all from 0 to 1.
    float r, g, b, coverage;
};

Look LookOf(const Bitmap& b) {
    Look l{};
    float w = 0;
    for (const Color32& c : b.pixels) {
        // Glow is left out, so the mean describes the hull. Counted pixels weigh the same whatever
        // their alpha, and there must be at least one, as the sums are divided by their count.
        if (c.a < 128) continue;
        l.r += c.r;
        l.g += c.g;
        l.b += c.b;
        ++w;
    }
    return {l.r / w / 255, l.g / w / 255, l.b / w / 255, w / (b.width * b.height)};
}

// The five ships are told apart by colour and by size or silhouette.
TEST(Sprites, ShipsLookDifferent) {
    for (int i = 0; i < 5; ++i) {
        for (int j = i + 1; j < 5; ++j) {
            const Bitmap &a = *Ship(i).image, &b = *Ship(j).image;
            Look la = LookOf(a), lb = LookOf(b);
            // The three channel differences are added up, so 0.08 can be about 20 levels in one
            // channel or 7 in each.
            float colour = std::fabs(la.r - lb.r) + std::fabs(la.g - lb.g) + std::fabs(la.b - lb.b);
            EXPECT_GT(colour, 0.08f) << i << " vs " << j;
            // Colour alone is not enough: a pair also needs bitmaps of different size or a
            // coverage that differs by more than 5 points in 100.
            bool sizeDiffers = a.width != b.width || a.height != b.height;
            EXPECT_TRUE(sizeDiffers || std::fabs(la.coverage - lb.coverage) > 0.05f)
                << i << " vs " << j;
        }
    }
}

TEST(Sprites, ExplosionsGrowThenFade) {
    for (int size = 0; size < 2; ++size) {
        SCOPED_TRACE(size);
        std::vector<Sprite> frames = ExplosionFrames(size);
        ASSERT_EQ(frames.size(), 8u);
        // Dividing by the total alpha separates spread from brightness, so a frame that is larger
        // but fainter still measures as farther out.
        auto reach = [](const Bitmap& b) {  // alpha-weighted mean distance from the centre
            double sum = 0, w = 0;
            for (int y = 0; y < b.height; ++y) {
                for (int x = 0; x < b.width; ++x) {
                    float a = Alpha(b, x, y);
                    sum += a * std::hypot(x - b.width / 2.0, y - b.height / 2.0);
                    w += a;
                }
            }
            return sum / w;
        };
        EXPECT_LT(reach(*frames[0].image), reach(*frames[4].image));
        // The fade is measured as total alpha: the third frame must have more than twice that of
        // the last.
        EXPECT_GT(AlphaSum(*frames[2].image), 2 * AlphaSum(*frames[7].image));
        for (const Sprite& f : frames)
            EXPECT_EQ(f.image->width, frames[0].image->width);
    }
}

// ---- Background --------------------------------------------------------------------------

double RowDifference(const Bitmap& a, int rowA, const Bitmap& b, int rowB) {
    // Mean difference per colour channel on the 0-255 scale: rows that differ by 3 levels in red
    // alone give 1. Column count comes from `a`, so `b` must be at least as wide.
    double sum = 0;
    for (int x = 0; x < a.width; ++x) {
        Color32 p = a.at(x, rowA), q = b.at(x, rowB);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / (3.0 * a.width);
}

TEST(Background, PiecesTileInEitherOrder) {
    const Bitmap &p0 = *Background(0).image, &p1 = *Background(1).image;
    const int h = p0.height;
    // The mean difference between neighbouring rows inside the pieces gives the yardstick for the
    // seams, so the limit follows the art's own texture. Each piece has h - 1 such pairs.
    double interior = 0;
    for (const Bitmap* p : {&p0, &p1})
        for (int y = 0; y + 1 < h; ++y)
            interior += RowDifference(*p, y, *p, y + 1);
    interior /= 2.0 * (h - 1);
    double seam01 = RowDifference(p0, h - 1, p1, 0);  // piece 0 above piece 1
    double seam10 = RowDifference(p1, h - 1, p0, 0);  // piece 1 above piece 0
    // The added 0.5 keeps the limit usable for very smooth art: an interior mean of 0.8 allows 2.5
    // at the seam.
    EXPECT_LT(seam01, 2.5 * interior + 0.5);
    EXPECT_LT(seam10, 2.5 * interior + 0.5);
    // Rows a few pixels on either side of a seam still belong together.
    EXPECT_LT(RowDifference(p0, h - 3, p1, 2), RowDifference(p0, h - 3, p0, h / 2));
}

TEST(Background, IsOpaqueAndDark) {
    for (int piece = 0; piece < 2; ++piece) {
        const Bitmap& b = *Background(piece).image;
        double luminance = 0;
        for (const Color32& c : b.pixels) {
            ASSERT_EQ(c.a, 255);
            // A quick brightness on the stored values, without the linear step that Contrast
            // takes. The limit of 0.12 matches a mean grey of about 30 out of 255.
            luminance += (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0;
        }
        EXPECT_LT(luminance / b.pixels.size(), 0.12) << piece;
        std::printf("background %d mean luminance %.3f\n", piece, luminance / b.pixels.size());
    }
}

// ---- Determinism -------------------------------------------------------------------------

uint64_t Fnv(const Bitmap& b) {
    // Each byte is mixed in by xor and then multiply, so the order counts and swapped pixels
    // change the hash. Unsigned overflow wraps by definition and is part of the method.
    uint64_t h = 1469598103934665603ull;
    for (const Color32& c : b.pixels) {
        for (uint8_t v : {c.r, c.g, c.b, c.a})
            h = (h ^ v) * 1099511628211ull;
    }
    return h;
}

std::map<std::string, uint64_t> Fingerprints() {
    std::map<std::string, uint64_t> out;
    for (const SpriteCase& sc : AllSprites())
        out[sc.name] = Fnv(*sc.make().image);
    return out;
}

// The test runs itself again in a fresh process, where the environment variable turns it into
// the child that prints one "FP name hash" line a sprite.
TEST(Determinism, SameArtInAFreshProcess) {
    // This check has to come first: a child that went past it would start a child of its own, and
    // so on. Returning without a failure gives the exit status 0 that the parent expects.
    if (std::getenv("SV_ART_FINGERPRINT_CHILD")) {
        for (auto& [name, hash] : Fingerprints())
            std::printf("FP %s %llu\n", name.c_str(), static_cast<unsigned long long>(hash));
        return;
    }
    char self[4096];
    // readlink writes no terminator, so one byte is kept free for it. It returns -1 on failure,
    // which the assertion catches before n is used as an index.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    // The variable is set for the child alone, and the filter limits it to this one test. The
    // quotes let the path contain spaces.
    std::string cmd = std::string("SV_ART_FINGERPRINT_CHILD=1 '") + self +
                      "' --gtest_filter=Determinism.SameArtInAFreshProcess";
    FILE* child = popen(cmd.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::map<std::string, uint64_t> theirs;
    char line[512];
    while (std::fgets(line, sizeof line, child)) {
        char name[256];
        unsigned long long hash;
        // The child's output also carries the test framework's own lines; those do not yield both
        // fields and are passed over. The width 255 leaves room for the terminator in name.
        if (std::sscanf(line, "FP %255s %llu", name, &hash) == 2) theirs[name] = hash;
    }
    // Waits for the child and yields its exit status, so a crash or failure there is reported here
    // and not as a confusing map difference.
    ASSERT_EQ(pclose(child), 0);
    // Compares names as well as hashes, so a sprite that the child did not print fails the test
    // too.
    EXPECT_EQ(theirs, Fingerprints());
}

}  // namespace
}  // namespace sv::art
