/*
 * Draws the hint's pictures in code, each through a cache under its own key, so the painting
 * lambda is there for when the cache has no picture yet. Both arrows come from one outline.
 */
#include "content/hint_art.h"

#include "content/art/build.h"
#include "content/art/paint.h"

namespace sv::content {

using art::Canvas;
using art::Paint;
using art::Shape;

Sprite HintArrow(bool pointsRight) {
    return art::detail::CachedSprite(pointsRight ? "hint-arrow-r" : "hint-arrow-l", [pointsRight] {
        Canvas c(72, 72);
        float d = pointsRight ? 1.0f : -1.0f;
        // Mirrors x about the canvas's middle, 36: the tip X(56) stays at 56 pointing right and
        // becomes 16 pointing left.
        auto X = [d](float x) { return 36 + d * (x - 36); };
        Shape head = Shape::Polygon({{X(56), 36},
                                     {X(30), 14},
                                     {X(30), 27},
                                     {X(14), 27},
                                     {X(14), 45},
                                     {X(30), 45},
                                     {X(30), 58}});
        // The glow goes down first so that the fill covers its inner part.
        c.Glow(head, 6, art::Hex(0x46E0FF, 0.8f));
        c.Fill(head, Paint::Linear({0, 14}, {0, 58}, art::Hex(0xE8FCFF), art::Hex(0x5CCBFF)));
        return art::detail::ToSprite(c);
    });
}

Sprite HintFinger() {
    return art::detail::CachedSprite("hint-finger", [] {
        Canvas c(96, 96);
        Shape ring = Shape::Ring({48, 48}, 34, 5);
        Shape dot = Shape::Circle({48, 48}, 16);
        c.Glow(ring, 8, art::Hex(0x46E0FF, 0.7f));
        c.Fill(ring, art::Hex(0xBFF4FF, 0.9f));
        // The gradient's centre is 4 pixels off the dot's on both axes, which sets the bright spot
        // off-centre.
        c.Fill(dot, Paint::Radial({44, 44}, 18, art::Hex(0xFFFFFF), art::Hex(0x7FD9FF, 0.9f)));
        return art::detail::ToSprite(c);
    });
}

}  // namespace sv::content
