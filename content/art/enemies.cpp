// The opposition: three falling enemies, two bosses, the escort drone and enemy bullets.
// Everything points nose down and wears hot colours against the player's cool ones.

#include <utility>

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

// Shades a plate in three passes over one shape: a gradient across its width, a translucent one
// down its height, then an outline. Both gradients take their ends from the shape's own bounds, so
// large and small plates shade alike. The saucer's disc, for instance, spans x 4 to 92, which puts
// its highlight near x 41.
void Armour(Canvas& c, const Shape& s, Color base, Color light) {
    Box b = s.Bounds();
    Color dark = Mix(base, pal::kInk, 0.65f);
    c.Fill(s, Paint::Linear({b.x0, 0}, {b.x1, 0},
                            {{0, dark}, {0.42f, light}, {0.58f, base}, {1, dark}}));
    // Lit from the top of the screen: the tail end of an enemy catches the light.
    c.Fill(s, Paint::Linear({0, b.y0}, {0, b.y1}, WithAlpha(pal::kWhite, 0.15f),
                            WithAlpha(pal::kInk, 0.4f)));
    c.Stroke(s, 1.4f, WithAlpha(Mix(light, pal::kWhite, 0.3f), 0.8f));
}

// The glow goes down first because the disc must cover its middle and leave a halo around it. The
// darkened last stop gives the disc a rim that sets it apart from that halo.
void Eye(Canvas& c, Vec2 at, float r, Color hot) {
    c.Glow(Shape::Circle(at, r), r * 2.5f, WithAlpha(hot, 0.9f));
    c.Fill(Shape::Circle(at, r), Paint::Radial(at, r,
                                               {{0, pal::kWhite},
                                                {0.35f, Hex(0xFFF0A0)},
                                                {0.7f, hot},
                                                {1, Mix(hot, pal::kInk, 0.5f)}}));
}

// The core is smaller than the glowing circle and is added rather than laid over, so it brightens
// what is already there. Called before the hull, as in the dreadnought, it ends up partly hidden
// by the plates; called after, it sits on top.
void Thruster(Canvas& c, Vec2 at, float r, Color hot) {
    c.Glow(Shape::Circle(at, r), r * 2.5f, WithAlpha(hot, 0.8f));
    c.Fill(Shape::Circle(at, r * 0.7f), Mix(hot, pal::kWhite, 0.5f), Blend::Add);
}

// Draws two separate shapes, unlike MirrorX, which joins both halves into one outline. Just the
// points are reflected: the callback shades each side afresh, so Armour's highlight falls left of
// the middle on both.
template <class Part>
void Both(float axis, std::vector<Vec2> right, Part part) {
    // This call copies the points, so it has to come before the next one, which moves them away.
    part(Shape::Polygon(right));
    part(Shape::Polygon(Reflect(std::move(right), axis)));
}

Sprite BuildDart() {
    Canvas c(84, 90);
    const float cx = 42;
    Color base = Hex(0xA8182E), light = pal::kRed;
    // Wings and fins come before the hull, so that the hull lies over them where they meet.
    Both(cx, {{54, 22}, {76, 6}, {80, 14}, {70, 40}, {56, 50}},
         [&](const Shape& s) { Armour(c, s, base, light); });
    Both(cx, {{50, 60}, {58, 66}, {56, 78}, {50, 72}},
         [&](const Shape& s) { Armour(c, s, base, light); });
    // The six points run from axis to axis, so MirrorX adds the four that lie off it and yields
    // one closed outline of ten.
    Armour(c,
           Shape::Polygon(MirrorX({{42, 8}, {50, 10}, {56, 30}, {54, 58}, {47, 76}, {42, 88}}, cx)),
           Hex(0x4A2A48), Hex(0xB06080));
    for (float s : {1.0f, -1.0f})
        c.Fill(Shape::Line({cx + s * 14, 28}, {cx + s * 32, 14}, 2), pal::kOrange);
    Eye(c, {cx, 50}, 6.5f, pal::kRed);
    Thruster(c, {cx, 10}, 4, pal::kOrange);
    // Has to come last: it takes the alpha drawn so far as the source of the glow, so a part drawn
    // later would get none.
    c.GlowUnder(5, WithAlpha(pal::kRed, 0.45f));
    return ToSprite(c);
}

Sprite BuildSaucer() {
    Canvas c(96, 80);
    const float cx = 48;
    Color base = Hex(0x9A1F86), light = pal::kMagenta;
    // The roots start at y 50, inside the disc drawn next, which reaches down to y 59 and hides
    // them. The middle spike ends at y 78, the outer two at y 64.
    for (float x : {30.0f, 48.0f, 66.0f}) {
        float len = x == cx ? 26.0f : 12.0f;
        Armour(c, Shape::Polygon({{x - 5, 50}, {x + 5, 50}, {x, 52 + len}}), Hex(0x5A5F78),
               Hex(0xD0D4EA));
    }
    Armour(c, Shape::Ellipse({cx, 42}, {44, 17}), base, light);
    c.Fill(Shape::Ring({cx, 44}, 30, 1.5f), WithAlpha(pal::kInk, 0.5f));
    Shape dome = Shape::Ellipse({cx, 36}, {18, 14});
    // The gradient is centred 6 pixels left of and above the dome's own centre, and this offset
    // highlight makes it look round.
    c.Fill(dome, Paint::Radial({cx - 6, 30}, 24,
                               {{0, Hex(0xFFD0F4)}, {0.4f, pal::kMagenta}, {1, Hex(0x400838)}}));
    c.Stroke(dome, 1.4f, WithAlpha(pal::kInk, 0.8f));
    Eye(c, {cx, 40}, 5, pal::kRed);
    for (int i = 0; i < 6; ++i) {
        float x = cx + (i - 2.5f) * 14.0f;
        // The lamps follow a parabola that bows like the disc's lower rim: the outermost, 35
        // pixels from the axis, sit near y 48, the inner pair, 7 pixels from it, near y 54.7.
        float y = 44 + 11 * (1 - std::pow((x - cx) / 44, 2.0f));
        c.Fill(Shape::Circle({x, y}, 2.2f), pal::kGold, Blend::Add);
        c.Glow(Shape::Circle({x, y}, 2), 5, WithAlpha(pal::kGold, 0.7f));
    }
    c.GlowUnder(5, WithAlpha(pal::kMagenta, 0.45f));
    return ToSprite(c);
}

Sprite BuildCrab() {
    Canvas c(100, 92);
    const float cx = 50;
    Color base = Hex(0xB8501A), light = pal::kOrange;
    // Drawn before the hull, which then covers the inner corners of these spurs.
    Both(cx, {{60, 16}, {72, 3}, {73, 20}},
         [&](const Shape& s) { Armour(c, s, Hex(0x5A5F78), Hex(0xC8CCE0)); });
    // Pincers curl inward in front of the jaw; the stinger is the lowest point.
    Both(cx,
         {{64, 44},
          {84, 48},
          {95, 60},
          {92, 75},
          {82, 82},
          {71, 79},
          {82, 72},
          {85, 63},
          {74, 58},
          {64, 60}},
         [&](const Shape& s) { Armour(c, s, base, Hex(0xFFB060)); });
    // The hull drawn next reaches y 69 on the axis and so covers the stinger's root, which starts
    // at y 60.
    Armour(c, Shape::Polygon(MirrorX({{50, 60}, {56, 66}, {55, 78}, {50, 90}}, cx)), Hex(0x5A5F78),
           Hex(0xC8CCE0));
    Armour(c,
           Shape::Polygon(
               MirrorX({{50, 10}, {62, 12}, {73, 26}, {75, 46}, {67, 60}, {58, 67}, {50, 69}}, cx)),
           base, light);
    for (float y : {28.0f, 40.0f})
        c.Fill(Shape::Line({cx - 16, y}, {cx + 16, y}, 1.6f), WithAlpha(pal::kInk, 0.5f));
    for (float s : {1.0f, -1.0f})
        Eye(c, {cx + s * 8, 56}, 4, pal::kRed);
    Thruster(c, {cx, 12}, 4, pal::kGold);
    c.GlowUnder(5, WithAlpha(pal::kOrange, 0.45f));
    return ToSprite(c);
}

Sprite BuildDreadnought() {
    Canvas c(300, 210);
    const float cx = 150;
    Color base = Hex(0x8A1426), light = Hex(0xFF4A5E);
    // The engines go under the hull, whose top edge then cuts off the lower part of each one.
    for (float x : {118.0f, 150.0f, 182.0f})
        Thruster(c, {x, 16}, 8, pal::kOrange);
    Armour(c,
           Shape::Polygon(MirrorX({{150, 14},
                                   {190, 18},
                                   {230, 34},
                                   {291, 70},
                                   {295, 96},
                                   {262, 110},
                                   {240, 140},
                                   {200, 150},
                                   {186, 180},
                                   {166, 200},
                                   {150, 204}},
                                  cx)),
           base, light);
    Armour(c,
           Shape::Polygon(MirrorX({{150, 36}, {182, 44}, {200, 98}, {182, 150}, {150, 172}}, cx)),
           Hex(0x3A3656), Hex(0x9A94C0));
    for (float s : {1.0f, -1.0f}) {
        c.Fill(Shape::Polyline({{cx + s * 42, 40}, {cx + s * 80, 40}, {cx + s * 138, 76}}, 3),
               WithAlpha(pal::kOrange, 0.9f));
        // The lights sit 96, 109, 122 and 135 pixels from the axis, each 2 pixels lower than the
        // last. The outermost is just inside the hull's edge, so a fifth would fall outside it.
        for (int i = 0; i < 4; ++i)
            Thruster(c, {cx + s * (96 + i * 13.0f), 92 + i * 2.0f}, 2.2f, pal::kRed);
        // Each pair holds a turret's offset from the axis and its radius. The test on x then picks
        // the height: y 112 for the large inner turret, y 84 for the small outer one.
        for (auto [x, r] : {std::pair{50.0f, 17.0f}, std::pair{90.0f, 11.0f}}) {
            Vec2 t{cx + s * x, x > 60 ? 84.0f : 112.0f};
            // The barrel starts at the turret's centre, and the round plate drawn after it hides
            // that end. At radius 17 it runs 37.4 pixels down, of which more than 20 show.
            c.Fill(Shape::Line(t, {t.x, t.y + r * 2.2f}, r * 0.45f), Hex(0x2A2E48));
            c.Stroke(Shape::Line(t, {t.x, t.y + r * 2.2f}, r * 0.45f), 1.2f, Hex(0x9AA0C0));
            Armour(c, Shape::Circle(t, r), Hex(0x4A4668), Hex(0xC0BCE0));
            Eye(c, t, r * 0.35f, pal::kRed);
        }
    }
    // This halo spreads wider than the dark socket that follows, so red stays visible around it.
    // The eye's disc then leaves a band of the socket 5 pixels wide.
    c.Glow(Shape::Circle({cx, 124}, 22), 26, WithAlpha(pal::kRed, 0.9f));
    c.Fill(Shape::Circle({cx, 124}, 24), pal::kInk);
    Eye(c, {cx, 124}, 19, pal::kRed);
    c.GlowUnder(8, WithAlpha(pal::kRed, 0.5f));
    return ToSprite(c);
}

Sprite BuildHive() {
    Canvas c(310, 220);
    const float cx = 155;
    Color base = Hex(0x4A1A7A), light = pal::kViolet;
    // Wings and spikes come before the central ellipse, which has to cover their inner corners,
    // such as (190, 50).
    Both(cx,
         {{190, 50},
          {250, 20},
          {300, 40},
          {306, 80},
          {284, 70},
          {296, 110},
          {266, 100},
          {276, 150},
          {240, 120},
          {210, 150},
          {196, 110}},
         [&](const Shape& s) { Armour(c, s, base, light); });
    Both(cx, {{172, 150}, {200, 170}, {190, 214}, {174, 182}, {160, 176}},
         [&](const Shape& s) { Armour(c, s, Hex(0x3A3656), Hex(0xB0A8D8)); });
    Both(cx, {{166, 30}, {186, 4}, {182, 36}},
         [&](const Shape& s) { Armour(c, s, Hex(0x3A3656), Hex(0xB0A8D8)); });
    for (float s : {1.0f, -1.0f}) {
        c.Fill(Shape::Polyline({{cx + s * 40, 60}, {cx + s * 95, 28}, {cx + s * 140, 44}}, 3),
               pal::kMagenta);
        c.Fill(
            Shape::Polyline({{cx + s * 48, 100}, {cx + s * 100, 110}, {cx + s * 116, 140}}, 2.5f),
            WithAlpha(pal::kMagenta, 0.8f));
        for (int i = 0; i < 3; ++i)
            Eye(c, {cx + s * (80 + i * 22.0f), 64 + i * 10.0f}, 3.5f, pal::kLime);
    }
    Armour(c, Shape::Ellipse({cx, 92}, {58, 70}), Hex(0x6A2A8A), Hex(0xE08AFF));
    // The rings shrink to radii of 14 and 18 at the fourth. A sixth would make both radii
    // negative.
    for (int i = 0; i < 4; ++i)
        c.Stroke(Shape::Ellipse({cx, 92}, {50.0f - i * 12, 60.0f - i * 14}), 1.5f,
                 WithAlpha(pal::kInk, 0.45f));
    for (float s : {1.0f, -1.0f})
        Eye(c, {cx + s * 24, 120}, 9, pal::kLime);
    Eye(c, {cx, 96}, 14, pal::kLime);
    c.GlowUnder(8, WithAlpha(pal::kMagenta, 0.5f));
    return ToSprite(c);
}

}  // namespace

Sprite Enemy(int look) {
    // The check has to precede the table lookup, and its count must match the number of builders,
    // so a new look changes both. The number is also part of the cache key, which keeps the looks
    // apart.
    CheckIndex("Enemy", look, 3);
    static Sprite (*const builders[])() = {BuildDart, BuildSaucer, BuildCrab};
    return CachedSprite("enemy" + std::to_string(look), builders[look]);
}

Sprite Boss(int which) {
    // As in Enemy, this count must grow with the table. Boss 0 is the dreadnought, boss 1 the
    // hive.
    CheckIndex("Boss", which, 2);
    static Sprite (*const builders[])() = {BuildDreadnought, BuildHive};
    return CachedSprite("boss" + std::to_string(which), builders[which]);
}

Sprite Escort() {
    return CachedSprite("escort", [] {
        Canvas c(56, 56);
        Vec2 m{28, 28};
        // The blades stand at 90, 210 and 330 degrees. Their roots lie 12 pixels from the centre,
        // under the disc of radius 14 drawn next, so no gap shows.
        for (int i = 0; i < 3; ++i) {
            float a = 90.0f + i * 120.0f;
            Armour(c, Shape::Polygon({Polar(m, 12, a - 28), Polar(m, 25, a), Polar(m, 12, a + 28)}),
                   Hex(0xA8182E), pal::kRed);
        }
        Armour(c, Shape::Circle(m, 14), Hex(0x3A3656), Hex(0xB8B4D8));
        c.Stroke(Shape::Circle(m, 10), 1.2f, WithAlpha(pal::kInk, 0.6f));
        Eye(c, m, 6, pal::kRed);
        c.GlowUnder(4, WithAlpha(pal::kRed, 0.5f));
        return ToSprite(c);
    });
}

// Enemy bullets are the one acid yellow-green on screen, ringed in ink: the opposition's
// craft are red, magenta, orange and violet, the player's shots cyan, so a bullet never reads
// as a ship or a shot, on any part of the background.
constexpr Color kAcid = Hex(0xDFFF2E);

Sprite EnemyBullet(int kind) {
    CheckIndex("EnemyBullet", kind, 3);
    return CachedSprite("bullet" + std::to_string(kind), [kind] {
        if (kind == 2) {
            Canvas c(22, 34);
            Shape drop = Shape::Polygon(
                MirrorX({{11, 4}, {15, 8}, {17, 14}, {16.5f, 20}, {14, 26}, {11, 30}}, 11));
            c.Glow(drop, 5, WithAlpha(kAcid, 0.8f));
            // The ink goes down before the fill, here and for the round bullets: the fill then
            // covers the inner half of the line and leaves about 1.25 pixels outside the shape.
            c.Stroke(drop, 2.5f, WithAlpha(pal::kInk, 0.9f));
            // Rising from 35% alpha at the top to solid at the bottom, this gives the drop a
            // fading tail above its head.
            c.Fill(drop, Paint::Linear({0, 4}, {0, 30}, WithAlpha(kAcid, 0.35f), kAcid));
            c.Fill(Shape::Ellipse({11, 21}, {3.5f, 5}), pal::kWhite);
            return ToSprite(c);
        }
        Canvas c(28, 28);
        Vec2 m{14, 14};
        // An orb, or a ring round a hot core.
        Shape body = Shape::Circle(m, kind == 0 ? 7.5f : 8.5f);
        c.Glow(body, 6, WithAlpha(kAcid, 0.8f));
        c.Stroke(body, 2.5f, WithAlpha(pal::kInk, 0.9f));
        if (kind == 0) {
            c.Fill(body,
                   Paint::Radial(
                       m, 7.5f,
                       {{0, pal::kWhite}, {0.45f, Mix(kAcid, pal::kWhite, 0.5f)}, {1, kAcid}}));
        } else {
            // The ring covers radii 5.5 to 8.5, so its outer edge meets the body's, which the ink
            // follows. The core ends at 3.5, and the glow shows in the 2 pixels between.
            c.Fill(Shape::Ring(m, 7, 3), kAcid);
            c.Fill(Shape::Circle(m, 3.5f), pal::kWhite);
        }
        return ToSprite(c);
    });
}

}  // namespace sv::art
