// The five player ships and their extras (hit flash, shield, exhaust).

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

// Metal plating: dark edges, a lit ridge down the middle, light from the top, a bright rim.
void Plate(Canvas& c, const Shape& s, Color base, Color light, float ridge = 0.5f) {
    // The shape's own bounds anchor both gradients, so `ridge` is a fraction of the part's width
    // and not a canvas position. For a box from x = 40 to 60 and the default ridge, the highlight
    // lands at x = 50 and the base colour at 52.4.
    Box b = s.Bounds();
    Color dark = Mix(base, pal::kInk, 0.6f);
    // Four stops is the most a Paint accepts, and they must be listed in increasing t. The `min`
    // stops the third one from passing the closing stop at 1 when the ridge sits far to the right:
    // 0.7 gives 0.82, while 0.95 would otherwise give 1.07.
    c.Fill(s, Paint::Linear(
                  {b.x0, 0}, {b.x1, 0},
                  {{0, dark}, {ridge, light}, {std::min(1.0f, ridge + 0.12f), base}, {1, dark}}));
    // A translucent second pass over the metal: it lightens the top and darkens the bottom while
    // the ridge still shows through.
    c.Fill(s, Paint::Linear({0, b.y0}, {0, b.y1}, WithAlpha(pal::kWhite, 0.22f),
                            WithAlpha(pal::kInk, 0.35f)));
    // Stroked last because the band straddles the edge, 0.65 px to either side; a later fill would
    // hide its inner half.
    c.Stroke(s, 1.3f, WithAlpha(Mix(light, pal::kWhite, 0.4f), 0.85f));
}

void Canopy(Canvas& c, Vec2 at, Vec2 radii, Color tint) {
    Shape glass = Shape::Ellipse(at, radii);
    // The bright centre is shifted up and to the left, and the radius scales with the height.
    // Radii of 5.5 × 12 give a 19.2 px gradient that reaches the pure tint 4.8 px out; the bottom
    // of the glass, 17.4 px below that centre, comes close to the darkest stop.
    c.Fill(glass,
           Paint::Radial({at.x - radii.x * 0.3f, at.y - radii.y * 0.45f}, radii.y * 1.6f,
                         {{0, pal::kWhite}, {0.25f, tint}, {1, Mix(tint, pal::kInk, 0.8f)}}));
    c.Stroke(glass, 1.2f, WithAlpha(pal::kInk, 0.8f));
    c.Fill(Shape::Ellipse({at.x - radii.x * 0.3f, at.y - radii.y * 0.4f},
                          {radii.x * 0.28f, radii.y * 0.3f}),
           WithAlpha(pal::kWhite, 0.75f));
}

// The additive glow goes first and the disc over it, so the lamp keeps a crisp edge inside its
// haze. The blur scales with the lamp: r = 2.2 gives 6.6 px.
void Light(Canvas& c, Vec2 at, float r, Color tint) {
    c.Glow(Shape::Circle(at, r), r * 3, WithAlpha(tint, 0.9f));
    c.Fill(Shape::Circle(at, r), Paint::Radial(at, r, pal::kWhite, tint));
}

// `at` is not the middle of the housing, which runs from 5 px above it to 3 px below. Call this
// after plating the hull it sits on, or the plate will cover the flame.
void Nozzle(Canvas& c, Vec2 at, float halfWidth, Color flame) {
    Shape n = Shape::RoundRect({at.x - halfWidth, at.y - 5}, {at.x + halfWidth, at.y + 3}, 2.5f);
    c.Fill(n, Paint::Linear({0, at.y - 5}, {0, at.y + 3}, pal::kGunmetal, pal::kInk));
    c.Glow(Shape::Ellipse({at.x, at.y + 1}, {halfWidth * 0.8f, 1.8f}), 4, flame);
    c.Fill(Shape::Ellipse({at.x, at.y + 1}, {halfWidth * 0.7f, 1.6f}),
           Mix(flame, pal::kWhite, 0.5f));
}

// Draws a part and its reflection as two separate polygons, unlike MirrorX, which joins both
// halves into one outline. `part` runs twice, so Plate takes its gradient from the bounds of one
// half at a time, running left to right in both. The points are copied for the first polygon and
// moved into the second, so the two statements can't be swapped.
template <class Part>
void Both(float axis, std::vector<Vec2> right, Part part) {
    part(Shape::Polygon(right));
    part(Shape::Polygon(Reflect(std::move(right), axis)));
}

// Parts are painted back to front: wings, tail fins, hull, then details. The wing roots start at x
// = 58 so that the hull, about 59 wide at that height, hides the joint.
Sprite BuildArrow() {
    Canvas c(100, 112);
    const float cx = 50;
    Color base = Hex(0x1E7FB8), light = pal::kCyan;
    Both(cx, {{58, 44}, {74, 58}, {92, 78}, {94, 90}, {84, 92}, {60, 86}},
         [&](const Shape& s) { Plate(c, s, base, light, 0.3f); });
    Both(cx, {{57, 82}, {70, 96}, {70, 104}, {58, 100}},
         [&](const Shape& s) { Plate(c, s, base, light); });
    Plate(c,
          Shape::Polygon(
              MirrorX({{50, 5}, {55, 16}, {58, 34}, {60, 60}, {60, 86}, {57, 100}, {50, 104}}, cx)),
          Hex(0x8FB4D8), pal::kWhite);
    for (float s : {1.0f, -1.0f}) {
        c.Fill(Shape::Line({cx + s * 14, 62}, {cx + s * 38, 84}, 2.4f), WithAlpha(light, 0.9f));
        Light(c, {cx + s * 41, 86}, 2.2f, light);
    }
    c.Fill(Shape::Line({cx, 56}, {cx, 92}, 1.2f), WithAlpha(pal::kInk, 0.5f));
    Canopy(c, {cx, 38}, {5.5f, 12}, pal::kCyan);
    Nozzle(c, {cx, 102}, 6, pal::kCyan);
    // Comes after the last part because it blurs what is on the canvas at this moment; anything
    // drawn later would have no halo. The outline stays 5 px or more from the canvas edge to leave
    // the halo room.
    c.GlowUnder(6, WithAlpha(light, 0.45f));
    return ToSprite(c);
}

Sprite BuildTwinBoom() {
    Canvas c(92, 124);
    const float cx = 46;
    Color base = Hex(0x2E9A4A), light = pal::kLime;
    Both(cx, {{50, 62}, {66, 56}, {84, 40}, {87, 48}, {72, 82}, {50, 86}},
         [&](const Shape& s) { Plate(c, s, base, light, 0.7f); });
    for (float s : {1.0f, -1.0f}) {
        // The booms are centred on x = 69 and 23. A corner radius of 5.5 is half their 11 px
        // width, which makes the ends fully round.
        float bx = cx + s * 23;
        Plate(c, Shape::RoundRect({bx - 5.5f, 24}, {bx + 5.5f, 110}, 5.5f), Hex(0x5F7F8F),
              Hex(0xD8F0E0));
        c.Fill(Shape::Line({bx, 30}, {bx, 52}, 2), WithAlpha(light, 0.9f));
        Nozzle(c, {bx, 112}, 4, pal::kLime);
        Light(c, {cx + s * 40, 46}, 2, light);
    }
    Plate(c,
          Shape::Polygon(MirrorX({{46, 8}, {50, 20}, {52, 46}, {53, 80}, {50, 98}, {46, 100}}, cx)),
          Hex(0x90A8A0), pal::kWhite);
    Canopy(c, {cx, 36}, {4, 10}, pal::kLime);
    Nozzle(c, {cx, 100}, 4.5f, pal::kLime);
    c.GlowUnder(6, WithAlpha(light, 0.45f));
    return ToSprite(c);
}

Sprite BuildDelta() {
    Canvas c(128, 110);
    const float cx = 64;
    Color base = Hex(0xB86A12), light = pal::kGold;
    // Body and wings are one mirrored outline, so the plate spans the full width, 7 to 121, and
    // its default ridge falls on the centreline at x = 64.
    Plate(c,
          Shape::Polygon(MirrorX({{64, 6},
                                  {72, 22},
                                  {84, 48},
                                  {121, 85},
                                  {121, 95},
                                  {98, 97},
                                  {88, 91},
                                  {74, 99},
                                  {64, 99}},
                                 cx)),
          base, light);
    for (float s : {1.0f, -1.0f}) {
        c.Fill(Shape::Line({cx + s * 18, 54}, {cx + s * 50, 86}, 3),
               WithAlpha(pal::kOrange, 0.95f));
        c.Fill(Shape::Line({cx + s * 52, 88}, {cx + s * 52, 62}, 4), Hex(0xE8D8B0));
        // Same width as the barrel below it, so this recolours the barrel's end as a dark muzzle
        // and extends it by 2 px.
        c.Fill(Shape::Line({cx + s * 52, 64}, {cx + s * 52, 60}, 4), pal::kInk);
        Nozzle(c, {cx + s * 12, 98}, 6, pal::kOrange);
    }
    // The spine follows the nozzles so that it covers the part of their glow that spills towards
    // the centreline.
    Plate(c, Shape::Polygon(MirrorX({{64, 10}, {69, 22}, {71, 60}, {69, 94}, {64, 97}}, cx)),
          Hex(0xC8A070), Hex(0xFFF2D0));
    Canopy(c, {cx, 44}, {6, 13}, pal::kGold);
    c.GlowUnder(6, WithAlpha(pal::kOrange, 0.45f));
    return ToSprite(c);
}

Sprite BuildCrescent() {
    Canvas c(120, 96);
    const float cx = 60;
    Color base = Hex(0x5A2FA8), light = pal::kViolet;
    std::vector<Vec2> wing = {{60, 6},   {66, 18},  {70, 36},  {88, 40},  {111, 29},
                              {115, 40}, {107, 62}, {113, 86}, {100, 80}, {86, 84},
                              {74, 78},  {66, 90},  {60, 86}};
    Plate(c, Shape::Polygon(MirrorX(wing, cx)), base, light);
    for (float s : {1.0f, -1.0f}) {
        // These offsets retrace wing vertices: cx + 10, + 28 and + 51 are the points at x = 70, 88
        // and 111. The next polyline does the same for 107 and 113. Move a vertex in `wing` and
        // the trim has to move with it.
        c.Fill(Shape::Polyline({{cx + s * 10, 36}, {cx + s * 28, 40}, {cx + s * 51, 29}}, 2.2f),
               pal::kMagenta);
        c.Fill(Shape::Polyline({{cx + s * 47, 62}, {cx + s * 53, 86}}, 1.8f),
               WithAlpha(pal::kMagenta, 0.8f));
        Light(c, {cx + s * 36, 58}, 2.6f, pal::kMagenta);
    }
    Plate(c, Shape::Ellipse({cx, 50}, {9, 36}), Hex(0x7A68A8), Hex(0xE8DCFF));
    Canopy(c, {cx, 34}, {4.5f, 10}, pal::kMagenta);
    Nozzle(c, {cx, 86}, 5, pal::kMagenta);
    c.GlowUnder(6, WithAlpha(pal::kMagenta, 0.45f));
    return ToSprite(c);
}

Sprite BuildStriker() {
    Canvas c(112, 118);
    const float cx = 56;
    Color base = Hex(0x2F55B8), light = Hex(0xBFD4FF);
    Both(cx, {{62, 58}, {100, 40}, {104, 46}, {64, 76}},
         [&](const Shape& s) { Plate(c, s, base, light, 0.3f); });
    Both(cx, {{62, 80}, {98, 96}, {96, 104}, {62, 96}},
         [&](const Shape& s) { Plate(c, s, base, light, 0.3f); });
    for (float s : {1.0f, -1.0f}) {
        c.Fill(Shape::Line({cx + s * 12, 63}, {cx + s * 40, 48}, 2.4f), pal::kRed);
        c.Fill(Shape::Line({cx + s * 44, 42}, {cx + s * 44, 22}, 3), Hex(0xDDE6FF));
        Light(c, {cx + s * 44, 21}, 2, pal::kRed);
        // Only the centre offset is multiplied by `s`; the ±4 is not, so min stays left of max on
        // both sides. For s = -1 the pod runs from x = 42 to 50.
        Plate(c, Shape::RoundRect({cx + s * 10 - 4, 80}, {cx + s * 10 + 4, 104}, 3), pal::kSteel,
              pal::kWhite);
        Nozzle(c, {cx + s * 10, 106}, 3.5f, pal::kSky);
    }
    Plate(
        c,
        Shape::Polygon(MirrorX({{56, 4}, {60, 14}, {62, 40}, {63, 96}, {60, 110}, {56, 112}}, cx)),
        Hex(0xA8B8D8), pal::kWhite);
    c.Fill(Shape::Line({cx, 50}, {cx, 100}, 2), WithAlpha(pal::kRed, 0.9f));
    Canopy(c, {cx, 34}, {4.5f, 11}, pal::kSky);
    c.GlowUnder(6, WithAlpha(pal::kSky, 0.45f));
    return ToSprite(c);
}

}  // namespace

Sprite Ship(int index) {
    // Must run before the table is indexed, and its 5 has to match the number of builders.
    CheckIndex("Ship", index, 5);
    // Position in this table is the ship's index, so reordering it changes which ship a caller
    // gets.
    static Sprite (*const builders[])() = {BuildArrow, BuildTwinBoom, BuildDelta, BuildCrescent,
                                           BuildStriker};
    // The index is part of the key, which gives the ships separate cache entries: 2 becomes
    // "ship2", built by BuildDelta.
    return CachedSprite("ship" + std::to_string(index), builders[index]);
}

Sprite ShipHitEffect() {
    return CachedSprite("shipHit", [] {
        Canvas c(140, 140);
        Vec2 m{70, 70};
        c.Glow(Shape::Circle(m, 24), 30, WithAlpha(pal::kRed, 0.9f));
        // The ring covers distances 43 to 49 of a 50 px gradient, t = 0.86 to 0.98, so it shows
        // mostly the red end and hardly any white.
        c.Fill(Shape::Ring(m, 46, 6), Paint::Radial(m, 50, pal::kWhite, WithAlpha(pal::kRed, 0.6f)),
               Blend::Add);
        Rng rng(0x51);
        for (int i = 0; i < 12; ++i) {
            // Rays are 30° apart with up to 8° of jitter, so neighbours keep at least 14° between
            // them. Separate initialisers draw the random numbers in a fixed order, which
            // arguments of a single call would not guarantee.
            float a = i * 30 + rng.Uniform(-8, 8), r0 = rng.Uniform(14, 22),
                  r1 = rng.Uniform(44, 62);
            // The gradient shares the line's end points, so a ray fades out exactly along its own
            // length. The longest, 62 px plus its cap, still fits the 70 px half-canvas.
            c.Fill(Shape::Line(Polar(m, r0, a), Polar(m, r1, a), 2.5f),
                   Paint::Linear(Polar(m, r0, a), Polar(m, r1, a), pal::kWhite,
                                 WithAlpha(pal::kOrange, 0)),
                   Blend::Add);
        }
        c.Fill(Shape::Circle(m, 20),
               Paint::Radial(
                   m, 20, {{0, pal::kWhite}, {0.5f, Hex(0xFFD0C0)}, {1, WithAlpha(pal::kRed, 0)}}),
               Blend::Add);
        return ToSprite(c);
    });
}

Sprite ShieldBubble() {
    return CachedSprite("shield", [] {
        Canvas c(180, 180);
        Vec2 m{90, 90};
        // Almost clear up to 56 px from the centre (0.7 × 80), then thickening to 30% at the rim,
        // so whatever lies behind stays visible.
        c.Fill(Shape::Circle(m, 80), Paint::Radial(m, 80,
                                                   {{0, WithAlpha(pal::kCyan, 0)},
                                                    {0.7f, WithAlpha(pal::kCyan, 0.06f)},
                                                    {1, WithAlpha(pal::kCyan, 0.3f)}}));
        c.Glow(Shape::Ring(m, 78, 4), 9, WithAlpha(pal::kCyan, 0.8f));
        c.Fill(Shape::Ring(m, 78, 2.5f), WithAlpha(Mix(pal::kCyan, pal::kWhite, 0.6f), 0.95f),
               Blend::Add);
        // Hexagon cells faintly etched on the bubble, and a specular arc at the top left.
        for (int i = 0; i < 6; ++i) {
            // Six cells 52 px from the centre at 60° steps; the seventh, after the loop, sits in
            // the middle.
            Vec2 p = Polar(m, 52, 30.0f + i * 60);
            c.Stroke(Shape::Polygon(Star(p, 6, 14, 0, 0)), 1.2f, WithAlpha(pal::kCyan, 0.18f));
        }
        c.Stroke(Shape::Polygon(Star(m, 6, 14, 0, 0)), 1.2f, WithAlpha(pal::kCyan, 0.12f));
        std::vector<Vec2> arc;
        // Integer degrees make the inclusive end exact: 11 points from 200 to 250.
        for (int a = 200; a <= 250; a += 5)
            arc.push_back(Polar(m, 66, static_cast<float>(a)));
        c.Fill(Shape::Polyline(arc, 4), WithAlpha(pal::kWhite, 0.55f), Blend::Add);
        return ToSprite(c);
    });
}

Sprite EngineFlame() {
    // Hangs from its top centre.
    static constexpr Vec2 kPivot{0.5f, 1.0f};
    // The pivot goes both to ToSprite and to the cache call, and the two must agree. It is static
    // so that the lambda can use it without a capture. Its y of 1 means the top, opposite to
    // canvas coordinates.
    return CachedSprite(
        "flame",
        [] {
            Canvas c(40, 72);
            Shape outer =
                Shape::Polygon(MirrorX({{20, 4}, {28, 8}, {30, 18}, {25, 44}, {20, 68}}, 20));
            c.Glow(outer, 8, WithAlpha(pal::kBlue, 0.8f));
            c.Fill(outer,
                   Paint::Linear({0, 4}, {0, 68},
                                 {{0, WithAlpha(pal::kCyan, 0.95f)},
                                  {0.5f, WithAlpha(pal::kBlue, 0.6f)},
                                  {1, WithAlpha(pal::kBlue, 0)}}),
                   Blend::Add);
            // The hot core spans y = 3 to 29 and its gradient ends at 30, so it has all but
            // vanished where the ellipse closes.
            Shape core = Shape::Ellipse({20, 16}, {5, 13});
            c.Fill(core, Paint::Linear({0, 4}, {0, 30}, pal::kWhite, WithAlpha(pal::kCyan, 0)),
                   Blend::Add);
            return ToSprite(c, kPivot);
        },
        kPivot);
}

}  // namespace sv::art
