// Shots, pickups and the short-lived effects: sparkles, explosions, hit sparks.
// Light effects are drawn additively so they read as glowing on the dark background.

#include <algorithm>
#include <cmath>

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

// Both the glow and the star scale with r and alpha. The inner radius of 0.18 r makes Star return
// eight points, four long tips with deep notches between them, and the -90 start puts a tip on the
// vertical axis.
void Sparkle(Canvas& c, Vec2 at, float r, Color tint, float alpha = 1.0f) {
    c.Glow(Shape::Circle(at, r * 0.35f), r, WithAlpha(tint, 0.8f * alpha));
    std::vector<Vec2> star = Star(at, 4, r, r * 0.18f, -90);
    c.Fill(Shape::Polygon(star),
           Paint::Radial(at, r, WithAlpha(pal::kWhite, alpha), WithAlpha(tint, 0.4f * alpha)),
           Blend::Add);
}

// Collection burst: a ring with sparkles flung around it.
Sprite BuildCollectBurst(Color tint, uint64_t seed, int rays) {
    Canvas c(80, 80);
    Vec2 m{40, 40};
    c.Glow(Shape::Ring(m, 26, 3), 6, WithAlpha(tint, 0.7f));
    c.Fill(Shape::Ring(m, 26, 2), WithAlpha(Mix(tint, pal::kWhite, 0.5f), 0.9f), Blend::Add);
    Rng rng(seed);
    for (int i = 0; i < rays; ++i) {
        // Rays are spaced evenly and then jittered, so they look random without crossing. With 10
        // rays the spacing is 36 degrees, and two neighbours jittered toward each other by 10
        // still stay 16 apart; with 14 rays about 5.7 remain.
        float a = 360.0f * i / rays + rng.Uniform(-10, 10);
        Vec2 from = Polar(m, 14, a), to = Polar(m, rng.Uniform(30, 36), a);
        c.Fill(Shape::Line(from, to, 2),
               Paint::Linear(from, to, WithAlpha(tint, 0), WithAlpha(pal::kWhite, 0.9f)),
               Blend::Add);
    }
    // A star centred at most 30 px out with a radius of at most 9 ends 39 px from the middle, just
    // inside the 40 px half canvas.
    for (int i = 0; i < 5; ++i)
        Sparkle(c, Polar(m, rng.Uniform(12, 30), rng.Uniform(0, 360)), rng.Uniform(5, 9), tint);
    Sparkle(c, m, 12, tint);
    return ToSprite(c);
}

// One frame of a burst at time t in [0, 1] on a canvas of `size` pixels. Every frame draws
// from the same seed, so each blob and spark keeps its direction through the animation.
Sprite BuildExplosionFrame(int size, float t, uint64_t seed) {
    // Lengths below are fractions of R, so one routine serves both the small and the large
    // explosion.
    Canvas c(size, size);
    const float R = size * 0.5f;
    Vec2 m{R, R};
    const float fade = 1.0f - t;
    const float grow = 1.0f - (1.0f - t) * (1.0f - t);  // fast start, slow finish
    // Heat runs out at t = 0.625. With the eight frames used here, frame 4 (t = 0.51) still has
    // about 0.18 and frame 5 (t = 0.64) has none.
    const float heat = std::max(0.0f, 1.0f - t * 1.6f);
    // The number and order of draws must not depend on t. A draw skipped in some frames would
    // shift the later ones, and blobs and sparks would jump between frames.
    Rng rng(seed);
    // Smoke rises late and lingers.
    for (int i = 0; i < 8; ++i) {
        // Even fully grown, a puff stays on the canvas: 0.42 × 1.4 R for its distance plus 0.26 ×
        // 1.3 R for its radius is about 0.93 R.
        Vec2 p = Polar(m, rng.Uniform(0.1f, 0.42f) * R * (0.4f + grow), rng.Uniform(0, 360));
        float r = R * rng.Uniform(0.16f, 0.26f) * (0.6f + 0.7f * grow);
        // The sine makes smoke invisible at t = 0; at t = 0.5 alpha is 0.5 × 1 × 0.75 = 0.375.
        float alpha = 0.5f * std::sin(t * 3.14159f) * (0.5f + 0.5f * fade);
        c.Fill(Shape::Circle(p, r),
               Paint::Radial(p, r, WithAlpha(Hex(0x3A2C50), alpha), WithAlpha(Hex(0x1A1430), 0)));
    }
    // The flash: a white-hot bloom in the first frames.
    if (heat > 0) c.Glow(Shape::Circle(m, R * 0.3f), R * 0.5f, WithAlpha(Hex(0xFFE0A0), heat));
    c.Glow(Shape::Circle(m, R * 0.3f * (0.5f + grow)), R * 0.3f,
           WithAlpha(Mix(pal::kOrange, pal::kRed, t), 0.55f * fade));
    // Fireball: overlapping blobs that swell, then shrink and cool from white to red.
    float swell = std::sin(std::min(t * 1.8f, 1.0f) * 3.14159f * 0.5f) * (1.0f - 0.6f * t * t);
    Color core = Mix(pal::kGold, pal::kWhite, heat);
    for (int i = 0; i < 7; ++i) {
        // Blob 0 stays in the middle as the body of the fireball. At t = 0 swell is 0, so the
        // others start there too, at 0.45 of their full radius, and move out as swell rises.
        float a = rng.Uniform(0, 360), d = i == 0 ? 0 : R * rng.Uniform(0.12f, 0.3f) * swell;
        float r = R * (i == 0 ? 0.42f : rng.Uniform(0.2f, 0.3f)) * (0.45f + 0.55f * swell);
        Vec2 p = Polar(m, d, a);
        // The centre stop follows heat rather than fade, so a gold core of alpha 0.25 remains once
        // heat is gone.
        c.Fill(Shape::Circle(p, r),
               Paint::Radial(p, r,
                             {{0, WithAlpha(core, 0.25f + 0.6f * heat)},
                              {0.35f, WithAlpha(pal::kGold, 0.5f * fade)},
                              {0.75f, WithAlpha(pal::kOrange, 0.45f * fade)},
                              {1, WithAlpha(pal::kRed, 0)}}),
               Blend::Add);
    }
    // Shock ring.
    float ringR = R * (0.25f + 0.68f * grow);
    c.Glow(Shape::Ring(m, ringR, R * 0.04f), R * 0.08f, WithAlpha(pal::kOrange, 0.7f * fade));
    // The ring thins as it fades but stops at 1 px. For R = 60 that limit applies once fade drops
    // below 0.67, for R = 160 only below 0.25.
    c.Fill(Shape::Ring(m, ringR, std::max(1.0f, R * 0.025f * fade)),
           WithAlpha(Hex(0xFFE6B0), 0.9f * fade), Blend::Add);
    // Sparks streak outward; chunks of hull tumble slower.
    for (int i = 0; i < 18; ++i) {
        float a = rng.Uniform(0, 360), speed = rng.Uniform(0.5f, 0.92f);
        // Indices 0, 4, 8, 12 and 16 become chunks: shorter, thicker and slower than the 13
        // sparks.
        bool chunk = i % 4 == 0;
        float d = R * speed * (chunk ? 0.75f : 1.0f) * (0.15f + 0.85f * grow);
        float len = R * (chunk ? 0.06f : 0.2f) * (1.0f - 0.5f * t);
        // Early on, the streak can be longer than the distance travelled. At t = 0 a spark of
        // speed 0.5 is 0.075 R out with a length of 0.2 R; the clamp keeps its tail from passing
        // through the centre to the other side.
        Vec2 head = Polar(m, d, a), tail = Polar(m, std::max(0.0f, d - len), a);
        float w = std::max(1.3f, R * (chunk ? 0.07f : 0.03f));
        Color hot = WithAlpha(Mix(pal::kGold, pal::kWhite, 0.6f), std::min(1.0f, fade * 1.3f));
        // A spark's tail starts clear, while a chunk's starts orange, so it reads as a solid
        // piece.
        c.Fill(Shape::Line(tail, head, w),
               Paint::Linear(tail, head, WithAlpha(pal::kOrange, chunk ? fade : 0), hot),
               Blend::Add);
    }
    return ToSprite(c);
}

}  // namespace

Sprite Shot() {
    return CachedSprite("shot", [] {
        Canvas c(16, 48);
        Shape bolt = Shape::Line({8, 6}, {8, 42}, 6);
        // Half the bolt's width plus the glow, 3 + 5 px, equals half the canvas width, so a wider
        // glow needs a wider canvas.
        c.Glow(bolt, 5, WithAlpha(pal::kCyan, 0.9f));
        c.Fill(bolt, Paint::Linear({0, 3}, {0, 45}, pal::kWhite, WithAlpha(pal::kCyan, 0.7f)),
               Blend::Add);
        // The white core stops at y = 30, leaving the lower part to the cyan gradient as a tail.
        c.Fill(Shape::Line({8, 7}, {8, 30}, 2.5f), pal::kWhite, Blend::Add);
        return ToSprite(c);
    });
}

Sprite BigShot() {
    return CachedSprite("bigShot", [] {
        Canvas c(64, 64);
        Vec2 m{32, 32};
        c.Glow(Shape::Circle(m, 18), 12, WithAlpha(pal::kCyan, 0.9f));
        c.Fill(Shape::Circle(m, 22), Paint::Radial(m, 22,
                                                   {{0, pal::kWhite},
                                                    {0.35f, Hex(0xB8FCFF)},
                                                    {0.75f, pal::kCyan},
                                                    {1, WithAlpha(pal::kBlue, 0.3f)}}));
        // The ring has no thickness of its own; the 1.5 px stroke draws the circle.
        c.Stroke(Shape::Ring(m, 15, 0), 1.5f, WithAlpha(pal::kWhite, 0.7f), Blend::Add);
        for (int i = 0; i < 3; ++i) {
            std::vector<Vec2> arc;
            // Each arc spans 70 of its 120 degrees in 7 degree steps, leaving 50 degree gaps.
            for (int a = 0; a <= 70; a += 7)
                arc.push_back(Polar(m, 26, static_cast<float>(i * 120 + a)));
            c.Fill(Shape::Polyline(arc, 2.2f), WithAlpha(pal::kCyan, 0.9f), Blend::Add);
        }
        return ToSprite(c);
    });
}

Sprite HealthPickup() {
    return CachedSprite("healthPickup", [] {
        Canvas c(64, 64);
        Vec2 m{32, 32};
        c.Fill(Shape::Circle(m, 25), Paint::Radial(m, 25, WithAlpha(Hex(0x0A3A22), 0.85f),
                                                   WithAlpha(Hex(0x0E5A30), 0.9f)));
        c.Glow(Shape::Ring(m, 25, 3), 6, WithAlpha(pal::kLime, 0.8f));
        c.Fill(Shape::Ring(m, 25, 2.5f), Mix(pal::kLime, pal::kWhite, 0.3f));
        // Arms 10 px wide and 34 px long, centred on (32, 32). The corners lie about 17.7 px out,
        // well inside the ring of radius 25.
        std::vector<Vec2> cross = {{27, 15}, {37, 15}, {37, 27}, {49, 27}, {49, 37}, {37, 37},
                                   {37, 49}, {27, 49}, {27, 37}, {15, 37}, {15, 27}, {27, 27}};
        Shape plus = Shape::Polygon(cross);
        c.Glow(plus, 6, WithAlpha(pal::kLime, 0.9f));
        c.Fill(plus, Paint::Linear({0, 15}, {0, 49}, pal::kWhite, Hex(0x9CFF8A)));
        c.Stroke(plus, 1.2f, WithAlpha(Hex(0x1A7A3A), 0.9f));
        return ToSprite(c);
    });
}

Sprite BigShotPickup() {
    return CachedSprite("bigShotPickup", [] {
        Canvas c(64, 64);
        Vec2 m{32, 32};
        // An inner radius of 0 makes Star return a plain hexagon instead of a star.
        Shape hex = Shape::Polygon(Star(m, 6, 26, 0, -90));
        c.Glow(hex, 6, WithAlpha(pal::kGold, 0.8f));
        c.Fill(hex, Paint::Radial(m, 26, WithAlpha(Hex(0x4A2A08), 0.9f),
                                  WithAlpha(Hex(0x7A4210), 0.95f)));
        c.Stroke(hex, 2.5f, Mix(pal::kGold, pal::kWhite, 0.3f));
        Shape bolt = Shape::Polygon({{36, 11}, {21, 35}, {31, 35}, {27, 53}, {43, 28}, {33, 28}});
        c.Glow(bolt, 6, WithAlpha(pal::kGold, 0.9f));
        c.Fill(bolt, Paint::Linear({0, 11}, {0, 53}, pal::kWhite, pal::kGold));
        c.Stroke(bolt, 1.2f, WithAlpha(Hex(0x7A4210), 0.9f));
        return ToSprite(c);
    });
}

Sprite HealthSparkle() {
    return CachedSprite("healthSparkle", [] { return BuildCollectBurst(pal::kLime, 0x4EA1, 10); });
}

Sprite PowerSparkle() {
    return CachedSprite("powerSparkle", [] { return BuildCollectBurst(pal::kGold, 0x90E4, 14); });
}

std::vector<Sprite> ExplosionFrames(int size) {
    // Checked before the cache is asked, so a bad size creates no slot and looks for no file.
    CheckIndex("ExplosionFrames", size, 2);
    // The 7.0 in the loop below is kFrames - 1, so change them together. Frame 7 then gets t =
    // 0.9.
    constexpr int kFrames = 8;
    // The size belongs in the key, or both explosions would share one cache entry and one set of
    // files. It is captured by value because the loader may keep this painter and call it after
    // the function has returned.
    return CachedFrames("explosion" + std::to_string(size), kFrames, [size] {
        std::vector<Sprite> frames;
        int px = size == 0 ? 120 : 320;
        for (int i = 0; i < kFrames; ++i)
            // The last frame keeps a faint trace so the burst does not blink out early.
            frames.push_back(BuildExplosionFrame(px, i / 7.0f * 0.9f, 0xE0 + size));
        return frames;
    });
}

Sprite HitSpark() {
    return CachedSprite("hitSpark", [] {
        Canvas c(40, 40);
        Vec2 m{20, 20};
        c.Glow(Shape::Circle(m, 5), 9, WithAlpha(pal::kCyan, 0.9f));
        for (int i = 0; i < 8; ++i) {
            // Long and short rays alternate, and the 22.5 degree offset keeps them off the
            // horizontal and vertical axes.
            float len = i % 2 ? 10.0f : 17.0f;
            Vec2 tip = Polar(m, len, i * 45.0f + 22.5f);
            c.Fill(Shape::Line(m, tip, i % 2 ? 1.5f : 2.2f),
                   Paint::Linear(m, tip, pal::kWhite, WithAlpha(pal::kCyan, 0)), Blend::Add);
        }
        // Drawn last, over the point where the eight rays meet.
        c.Fill(Shape::Circle(m, 4.5f),
               Paint::Radial(m, 4.5f, pal::kWhite, WithAlpha(pal::kWhite, 0.4f)), Blend::Add);
        return ToSprite(c);
    });
}

}  // namespace sv::art
