#include "content/art/icon.h"

#include "content/art/build.h"

namespace sv::art {

using namespace detail;

// Drawn on a 128-pixel canvas with bold shapes and few details, so that it still reads at the
// 16 to 32 pixels a title bar gives it.
std::shared_ptr<const Bitmap> WindowIcon() {
    return Memo<std::shared_ptr<const Bitmap>>("windowIcon", [] {
        Canvas c(128, 128);
        const Shape badge = Shape::RoundRect({4, 4}, {124, 124}, 26);
        c.Fill(badge,
               Paint::Linear({0, 4}, {0, 124},
                             {{0, Hex(0x1C2A66)}, {0.6f, Hex(0x0B1448)}, {1, Hex(0x060A24)}}));
        c.Stroke(badge, 4, Mix(pal::kCyan, pal::kWhite, 0.3f));
        // A few stars behind the fighter.
        for (Vec2 star : {Vec2{26, 30}, Vec2{100, 22}, Vec2{96, 96}, Vec2{30, 92}})
            c.Fill(Shape::Circle(star, 2.2f), WithAlpha(pal::kWhite, 0.8f), Blend::Add);
        // Swept wings, then the hull over them, nose up.
        for (float s : {1.0f, -1.0f}) {
            const Shape wing = Shape::Polygon(
                {{64 + s * 8, 58}, {64 + s * 50, 78}, {64 + s * 48, 90}, {64 + s * 10, 86}});
            c.Fill(wing, Paint::Linear({64, 0}, {64 + s * 50, 0}, Hex(0x2A8CF0), Hex(0x6FE4FF)));
            c.Stroke(wing, 2, Mix(pal::kCyan, pal::kWhite, 0.5f));
        }
        const Shape hull =
            Shape::Polygon(MirrorX({{64, 16}, {72, 40}, {76, 76}, {73, 100}, {64, 108}}, 64));
        c.Fill(hull, Paint::Linear({54, 0}, {74, 0},
                                   {{0, Hex(0x5A6A9A)}, {0.5f, pal::kWhite}, {1, Hex(0x5A6A9A)}}));
        c.Stroke(hull, 2, pal::kWhite);
        c.Fill(Shape::Ellipse({64, 50}, {4.5f, 11}),
               Paint::Radial({62, 46}, 12, pal::kWhite, pal::kCyan));
        c.Glow(Shape::Ellipse({64, 112}, {6, 8}), 8, WithAlpha(pal::kMagenta, 0.9f));
        c.Fill(Shape::Ellipse({64, 111}, {3.5f, 5}), Mix(pal::kMagenta, pal::kWhite, 0.5f),
               Blend::Add);
        return std::make_shared<const Bitmap>(c.ToBitmap());
    });
}

}  // namespace sv::art
