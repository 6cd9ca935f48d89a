#pragma once
// Internal to platform/ads_sdk: a small painter for the placeholder adverts' art. Shapes are
// signed distance functions, painted into a Bitmap at the size they are shown with one pixel
// of anti-aliasing (or a wider falloff for shadows and glows) in a colour or a vertical
// gradient, blended over what is already there. Coordinates are the bitmap's pixels, origin
// top-left, y down.

#include <functional>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace sv::adsdk::art {

// A rectangle in pixels, origin top-left, y down.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom();
    }
    Box Inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    Box Moved(float dx, float dy) const { return {x + dx, y + dy, w, h}; }
};

// Signed distance from a point to a shape's edge: negative inside.
using Shape = std::function<float(Vec2)>;

Shape RoundedRect(Box box, float radius);
Shape Disc(Vec2 centre, float radius);
Shape Ring(Vec2 centre, float radius, float width);
// A stroke from `a` to `b` with round ends.
Shape Line(Vec2 a, Vec2 b, float width);
// A convex polygon given clockwise on screen (y down).
Shape Convex(std::initializer_list<Vec2> points);
Shape Union(Shape a, Shape b);
// The part of `shape` inside `clip`.
Shape Intersect(Shape shape, Shape clip);

// Paints `shape` (an empty one: all of `bounds`) on the pixels that `bounds` touches, in a colour
// running from `top` at bounds.y to `bottom` at bounds.bottom(). `softness`: the width of the
// edge's falloff, which `bounds` must take in.
void Fill(Bitmap& into, const Shape& shape, Box bounds, Color top, Color bottom,
          float softness = 1);

// While one lives, Fill on this thread paints only rows `begin` to `end` (excluded) and leaves
// the others as they are: art painted a band at a time (a frame's share each) comes out as
// painted whole.
class RowBand {
  public:
    RowBand(int begin, int end);
    ~RowBand();
    RowBand(const RowBand&) = delete;
    RowBand& operator=(const RowBand&) = delete;

  private:
    int begin_, end_;  // the band it replaced
};
inline void Fill(Bitmap& into, const Shape& shape, Box bounds, Color colour) {
    Fill(into, shape, bounds, colour, colour);
}

Color Rgb(uint32_t hex, float alpha = 1);
Color Mix(Color a, Color b, float t);
Color WithAlpha(Color c, float alpha);

}  // namespace sv::adsdk::art
