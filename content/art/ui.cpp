// UI skins, the emblem and the icons. Skins keep their decoration inside the 9-slice borders
// or make it uniform along an edge, so they stretch to any size without smearing.

#include <cmath>

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

const Color kGlyph = Hex(0xEAF6FF);

// Icons: a light glyph with a soft cyan halo, drawn by `draw` on a 96 × 96 canvas.
template <class Draw>
Sprite BuildIcon(Draw draw) {
    Canvas c(96, 96);
    draw(c);
    // Runs after `draw`, so the halo comes from the finished glyph, including anything it erased,
    // and also shows softly through holes. Glyphs should leave a margin for the 6 px blur.
    c.GlowUnder(6, WithAlpha(pal::kCyan, 0.6f));
    return ToSprite(c);
}

// Returns steps + 1 points with both ends included; `steps` must be above zero because it divides.
// The product is already a float when divided, so no fraction is lost: 180 to 360 in 12 steps
// gives 13 points 15° apart.
std::vector<Vec2> Arc(Vec2 c, float r, float fromDeg, float toDeg, int steps) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i)
        pts.push_back(Polar(c, r, fromDeg + (toDeg - fromDeg) * i / steps));
    return pts;
}

// `top` is the upper point on the axis, not a corner or the centre. The vertices are fractions of
// the two sizes, so a smaller call yields a matching outline that can be nested inside a larger
// one.
std::vector<Vec2> ShieldOutline(Vec2 top, float halfWidth, float height) {
    float x = top.x, y = top.y;
    return MirrorX({{x, y},
                    {x + halfWidth * 0.5f, y + height * 0.08f},
                    {x + halfWidth, y + height * 0.1f},
                    {x + halfWidth, y + height * 0.45f},
                    {x + halfWidth * 0.8f, y + height * 0.7f},
                    {x + halfWidth * 0.4f, y + height * 0.9f},
                    {x, y + height}},
                   x);
}

}  // namespace

Sprite Panel() {
    return CachedSprite("panel", [] {
        Canvas c(128, 128);
        // The 6 px inset leaves room for the glow around the body.
        Shape body = Shape::RoundRect({6, 6}, {122, 122}, 18);
        c.Glow(body, 6, WithAlpha(pal::kCyan, 0.35f));
        c.Fill(body, Paint::Linear({0, 6}, {0, 122}, WithAlpha(Hex(0x16204A), 0.92f),
                                   WithAlpha(Hex(0x080C24), 0.92f)));
        // The rectangle is inset by half the stroke width, so the 3 px band runs from the body's
        // edge at 6 to 9 and does not spill outward. The radius shrinks by the same 1.5 to keep
        // the corners concentric.
        c.Stroke(Shape::RoundRect({7.5f, 7.5f}, {120.5f, 120.5f}, 16.5f), 3,
                 Mix(pal::kCyan, pal::kWhite, 0.25f));
        c.Stroke(Shape::RoundRect({12, 12}, {116, 116}, 13), 1, WithAlpha(pal::kCyan, 0.3f));
        return ToSprite(c);
    });
}

Sprite Button() {
    return CachedSprite("button", [] {
        Canvas c(240, 88);
        Shape body = Shape::RoundRect({5, 5}, {235, 83}, 22);
        c.Glow(body, 5, WithAlpha(pal::kSky, 0.5f));
        // Stops at 0.5 and 0.52 are only about 1.6 px apart on the 78 px body, which reads as a
        // sharp gloss line at mid-height instead of a smooth blend.
        c.Fill(body, Paint::Linear({0, 5}, {0, 83},
                                   {{0, Hex(0x6FE4FF)},
                                    {0.5f, Hex(0x2A8CF0)},
                                    {0.52f, Hex(0x1A66D8)},
                                    {1, Hex(0x123C9A)}}));
        // Gloss on the upper half; uniform along x so the skin stretches sideways.
        c.Fill(Shape::RoundRect({11, 9}, {229, 42}, 16),
               Paint::Linear({0, 9}, {0, 42}, WithAlpha(pal::kWhite, 0.45f),
                             WithAlpha(pal::kWhite, 0.05f)));
        c.Stroke(body, 2.5f, Mix(pal::kCyan, pal::kWhite, 0.5f));
        // Inset 3 px from the body with the radius cut from 22 to 19, so the dark line runs
        // parallel to the rim around the corners. It starts at 7.5, just clear of the rim, which
        // ends at 6.25.
        c.Stroke(Shape::RoundRect({8, 8}, {232, 80}, 19), 1, WithAlpha(pal::kInk, 0.35f));
        return ToSprite(c);
    });
}

Sprite HpBarFrame() {
    return CachedSprite("hpFrame", [] {
        Canvas c(420, 44);
        Shape outer = Shape::RoundRect({3, 3}, {417, 41}, 18);
        c.Glow(outer, 3, WithAlpha(pal::kCyan, 0.4f));
        c.Fill(outer, Paint::Linear({0, 3}, {0, 41}, Hex(0x1A2450), Hex(0x0A0E28)));
        // The trough measures 408 × 32, the exact canvas size of HpBarFill; change the two
        // together. At 95% opacity a little of the frame's gradient still shows.
        c.Fill(Shape::RoundRect({6, 6}, {414, 38}, 16), Hex(0x03051A, 0.95f));
        c.Stroke(outer, 2, Mix(pal::kCyan, pal::kWhite, 0.3f));
        return ToSprite(c);
    });
}

Sprite HpBarFill() {
    return CachedSprite("hpFill", [] {
        Canvas c(408, 32);
        // Fills the canvas edge to edge with no margin, because the glow and rim belong to the
        // frame.
        Shape bar = Shape::RoundRect({0, 0}, {408, 32}, 14);
        // The colours are tied to position along the whole bar, not to the current value: red at
        // the left end, yellow about 184 px in, green at the right.
        c.Fill(bar,
               Paint::Linear({0, 0}, {408, 0},
                             {{0, Hex(0xFF3452)}, {0.45f, Hex(0xFFC23F)}, {1, Hex(0x5CFF7A)}}));
        c.Fill(Shape::RoundRect({4, 3}, {404, 14}, 6),
               Paint::Linear({0, 3}, {0, 14}, WithAlpha(pal::kWhite, 0.55f),
                             WithAlpha(pal::kWhite, 0.08f)));
        // Reuses `bar` so the shading follows the rounded ends. The darkening starts at 65% of the
        // height, y = 20.8, and leaves the gloss above it alone.
        c.Fill(bar,
               Paint::Linear({0, 0}, {0, 32},
                             {{0.65f, WithAlpha(pal::kInk, 0)}, {1, WithAlpha(pal::kInk, 0.35f)}}));
        return ToSprite(c);
    });
}

// The bar's fill runs from red through yellow to a light green, with a white gloss on top:
// no one text colour reads over all of it, so the number sits on a plate of ink that keeps
// the light text above 4.5:1 against the brightest fill.
Sprite HpReadout() {
    return CachedSprite("hpReadout", [] {
        Canvas c(156, 30);
        // The 1 px inset gives the anti-aliased edge room on the canvas.
        c.Fill(Shape::RoundRect({1, 1}, {155, 29}, 13), WithAlpha(pal::kInk, 0.78f));
        return ToSprite(c);
    });
}

Sprite DamageEdge() {
    return CachedSprite("damageEdge", [] {
        Canvas c(128, 128);
        // Stretched to the view's shape, the circle becomes an ellipse touching its edges.
        c.FillAll(Paint::Radial({64, 64}, 64,
                                {{0, WithAlpha(pal::kRed, 0)},
                                 {0.55f, WithAlpha(pal::kRed, 0)},
                                 {1, WithAlpha(pal::kRed, 0.7f)}}));
        return ToSprite(c);
    });
}

Sprite Logo() {
    return CachedSprite("logo", [] {
        Canvas c(320, 320);
        Vec2 m{160, 160};
        Shape badge = Shape::Polygon(Star(m, 6, 132, 0, -90));
        c.Glow(badge, 14, WithAlpha(pal::kCyan, 0.6f));
        // The gradient is centred 40 px above the badge's middle, so the light seems to come from
        // above.
        c.Fill(badge, Paint::Radial({160, 120}, 150, Hex(0x1C2A66), Hex(0x060A24)));
        c.Stroke(badge, 5, Mix(pal::kCyan, pal::kWhite, 0.3f));
        c.Stroke(Shape::Polygon(Star(m, 6, 116, 0, -90)), 1.5f, WithAlpha(pal::kMagenta, 0.8f));
        // Swept wings behind a stylised fighter.
        for (float s : {1.0f, -1.0f}) {
            // One list serves both wings: `s` flips the offsets from the axis, putting the first
            // tip at x = 270 or 50. That also reverses the winding, which doesn't matter under the
            // even-odd rule.
            std::vector<Vec2> wing = {{160 + s * 18, 150}, {160 + s * 110, 120},
                                      {160 + s * 96, 150}, {160 + s * 112, 158},
                                      {160 + s * 88, 182}, {160 + s * 100, 190},
                                      {160 + s * 20, 206}};
            Shape w = Shape::Polygon(wing);
            // The gradient's end flips with `s` too, so both wings brighten from root to tip.
            c.Fill(w,
                   Paint::Linear({160, 0}, {160 + s * 112, 0}, Hex(0x2A8CF0), Hex(0x6FE4FF, 0.9f)));
            c.Stroke(w, 2, Mix(pal::kCyan, pal::kWhite, 0.5f));
        }
        // Drawn after the wings to hide their front roots: at y = 150 the hull reaches about x =
        // 178.8, just past the root at 178.
        Shape hull = Shape::Polygon(
            MirrorX({{160, 62}, {172, 96}, {180, 160}, {176, 220}, {160, 240}}, 160));
        c.Fill(hull, Paint::Linear({140, 0}, {180, 0},
                                   {{0, Hex(0x5A6A9A)}, {0.5f, pal::kWhite}, {1, Hex(0x5A6A9A)}}));
        c.Stroke(hull, 2, pal::kWhite);
        c.Fill(Shape::Ellipse({160, 128}, {7, 18}),
               Paint::Radial({157, 120}, 20, pal::kWhite, pal::kCyan));
        // Added after the hull so the exhaust also lights its tail. The bright plume that follows
        // starts at y = 238, overlapping the tail by 2 px so no gap shows.
        c.Glow(Shape::Ellipse({160, 250}, {10, 14}), 14, WithAlpha(pal::kMagenta, 0.9f));
        c.Fill(Shape::Ellipse({160, 248}, {6, 10}), Mix(pal::kMagenta, pal::kWhite, 0.5f),
               Blend::Add);
        return ToSprite(c);
    });
}

Sprite IconSettings() {
    return CachedSprite("iconSettings", [] {
        return BuildIcon([](Canvas& c) {
            Vec2 m{48, 48};
            std::vector<Vec2> gear;
            for (int i = 0; i < 8; ++i) {
                float a = i * 45.0f;
                // Four points make a tooth: the outer two lie on the 26 px root circle, the inner
                // two on the 34 px tip circle. For i = 1 the angles are 28, 36, 54 and 62. The
                // next tooth starts at 73, and the edge between them forms the valley.
                for (float d : {-17.0f, -9.0f, 9.0f, 17.0f})
                    gear.push_back(Polar(m, std::fabs(d) > 10 ? 26 : 34, a + d));
            }
            // Two contours in one polygon: under the even-odd rule the inner one becomes the axle
            // hole, so no erase pass is needed.
            c.Fill(Shape::Polygon({gear, Star(m, 24, 11, 0, 0)}), kGlyph);
        });
    });
}

Sprite IconDoubleScore() {
    return CachedSprite("iconDouble", [] {
        return BuildIcon([](Canvas& c) {
            c.Fill(Shape::Line({14, 38}, {38, 66}, 7), kGlyph);
            c.Fill(Shape::Line({38, 38}, {14, 66}, 7), kGlyph);
            // With y pointing down, 180° to 360° passes over the top, from (51, 38) to (77, 38).
            // The two points added next form the diagonal and the foot, so the digit is one
            // continuous stroke.
            std::vector<Vec2> two = Arc({64, 38}, 13, 180, 360, 12);
            two.push_back({52, 70});
            two.push_back({80, 70});
            c.Fill(Shape::Polyline(two, 7), kGlyph);
        });
    });
}

Sprite IconShield() {
    return CachedSprite("iconShield", [] {
        return BuildIcon([](Canvas& c) {
            Shape outer = Shape::Polygon(ShieldOutline({48, 12}, 32, 72));
            c.Fill(outer, kGlyph);
            // Erase removes coverage instead of painting white. The smaller outline leaves a 10 px
            // band at the top, bottom and widest sides: x = 26 to 70 inside 16 to 80. It must
            // precede the inner emblem, which would otherwise be cut away.
            c.Fill(Shape::Polygon(ShieldOutline({48, 22}, 22, 52)), Color::White(), Blend::Erase);
            c.Fill(Shape::Polygon(MirrorX({{48, 30}, {62, 36}, {62, 50}, {48, 68}}, 48)),
                   WithAlpha(kGlyph, 0.8f));
        });
    });
}

Sprite IconShare() {
    return CachedSprite("iconShare", [] {
        return BuildIcon([](Canvas& c) {
            Vec2 a{68, 24}, b{28, 48}, d{68, 72};
            // The links run between disc centres, so their ends are hidden under the discs.
            c.Fill(Shape::Polyline({a, b, d}, 6), kGlyph);
            for (Vec2 p : {a, b, d})
                c.Fill(Shape::Circle(p, 12), kGlyph);
        });
    });
}

Sprite IconChallenge() {
    return CachedSprite("iconChallenge", [] {
        return BuildIcon([](Canvas& c) {
            // Two crossed swords: pointed blade, cross guard, grip and pommel.
            for (float s : {1.0f, -1.0f}) {
                Vec2 tip{48 + s * 32, 12}, end{48 - s * 26, 80};
                // Unit vector from tip to pommel, which lets the lengths below be given in pixels
                // along the sword. Tip and end must differ or this divides by zero.
                Vec2 d = (end - tip) * (1.0f / (end - tip).Length());
                Vec2 n{-d.y, d.x};
                // The sword is about 89 px long, so a guard 60 px from the tip leaves some 29 for
                // the grip. The blades cross at x = 48, about 49 px from their tips, which keeps
                // the crossing on the blades.
                Vec2 guard = tip + d * 60;
                // The blade widens from its point to 6 px either side over the first 12 px, then
                // stays parallel down to the guard.
                c.Fill(Shape::Polygon({tip, tip + d * 12 + n * 6, guard + n * 6, guard - n * 6,
                                       tip + d * 12 - n * 6}),
                       kGlyph);
                c.Fill(Shape::Line(guard + n * 15, guard - n * 15, 8), kGlyph);
                c.Fill(Shape::Line(guard, end - d * 4, 7), kGlyph);
                c.Fill(Shape::Circle(end - d * 3, 6.5f), kGlyph);
            }
        });
    });
}

Sprite IconRank() {
    return CachedSprite("iconRank", [] {
        return BuildIcon([](Canvas& c) {
            // The three bars share a baseline at y = 82 and stand 2 px apart; the different tops
            // rank them, with the middle one highest.
            c.Fill(Shape::RoundRect({14, 50}, {36, 82}, 3), kGlyph);
            c.Fill(Shape::RoundRect({38, 34}, {58, 82}, 3), kGlyph);
            c.Fill(Shape::RoundRect({60, 58}, {82, 82}, 3), kGlyph);
            c.Fill(Shape::Polygon(Star({48, 18}, 5, 11, 4.5f, -90)), pal::kGold);
        });
    });
}

Sprite IconClose() {
    return CachedSprite("iconClose", [] {
        return BuildIcon([](Canvas& c) {
            c.Fill(Shape::Line({26, 26}, {70, 70}, 10), kGlyph);
            c.Fill(Shape::Line({70, 26}, {26, 70}, 10), kGlyph);
        });
    });
}

Sprite IconPlay() {
    return CachedSprite("iconPlay", [] {
        return BuildIcon([](Canvas& c) {
            Shape tri = Shape::Polygon({{32, 18}, {78, 48}, {32, 78}});
            c.Fill(tri, kGlyph);
            // Centred on the edge, the stroke adds 3 px outside the triangle. Because it is a band
            // of constant distance, it also rounds the three corners.
            c.Stroke(tri, 6, kGlyph);
        });
    });
}

}  // namespace sv::art
