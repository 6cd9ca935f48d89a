#pragma once
// The procedural drawing kit: anti-aliased shapes, gradient fills, strokes, glows and
// compositing on a CPU canvas. Shapes are signed distance fields, so every edge gets analytic
// one-pixel anti-aliasing and an outline is just the band |d| < width / 2.
//
// Coordinates are pixels, origin at the top-left, y down; pixel (x, y) is sampled at its centre
// (x + 0.5, y + 0.5). The canvas stores premultiplied float colour so that blending, blurring
// and gradients through transparent stops never darken edges; ToBitmap() converts to the
// straight-alpha RGBA8 that textures take. Nothing here touches global state: separate
// canvases may be drawn on separate threads.

#include <initializer_list>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprite.h"

namespace sv::art {

// Colour from 0xRRGGBB and an alpha in 0–1.
constexpr Color Hex(unsigned rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
}
constexpr Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
constexpr Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

struct Stop {
    float t;
    Color color;
};

// What fills a shape: one colour, or a linear or radial gradient of up to four stops.
// Gradients interpolate premultiplied colour, so a fade to transparent keeps its hue. Stops
// are listed in increasing t; more than four throws std::invalid_argument.
class Paint {
  public:
    Paint(Color c = Color::White());  // implicit: a colour is a solid paint
    static Paint Linear(Vec2 from, Vec2 to, Color a, Color b);
    static Paint Linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops);
    static Paint Radial(Vec2 centre, float radius, Color inner, Color outer);
    static Paint Radial(Vec2 centre, float radius, std::initializer_list<Stop> stops);

    // Premultiplied colour at pixel position p.
    Color At(Vec2 p) const;

  private:
    enum class Kind { Solid, Linear, Radial };
    Kind kind_ = Kind::Solid;
    Vec2 origin_, axis_;  // linear: t = dot(p - origin, axis); radial: axis.x = 1 / radius
    Stop stops_[4];
    int count_ = 1;
};

struct Box {
    float x0, y0, x1, y1;
};

// A filled region described by its signed distance (negative inside, in pixels).
class Shape {
  public:
    static Shape Circle(Vec2 centre, float radius);
    static Shape Ellipse(Vec2 centre, Vec2 radii);
    static Shape RoundRect(Vec2 min, Vec2 max, float radius);
    // One or more closed contours under the even-odd rule: concave outlines and holes work.
    static Shape Polygon(std::vector<Vec2> points);
    static Shape Polygon(std::vector<std::vector<Vec2>> contours);
    // A thick line with round caps; a polyline is the union of its segments.
    static Shape Line(Vec2 a, Vec2 b, float width);
    static Shape Polyline(std::vector<Vec2> points, float width);
    static Shape Ring(Vec2 centre, float radius, float width);

    float Distance(Vec2 p) const;
    Box Bounds() const;

  private:
    enum class Kind { Circle, Ellipse, RoundRect, Polygon, Polyline, Ring };
    Kind kind_ = Kind::Circle;
    Vec2 a_, b_;
    float r_ = 0;
    std::vector<std::vector<Vec2>> contours_;
};

// Mirrors a right-hand outline (listed top to bottom) about x = axis and returns the closed
// outline of both halves: the usual way to draw a symmetric ship.
std::vector<Vec2> MirrorX(const std::vector<Vec2>& rightHalf, float axis);

enum class Blend {
    Over,   // source over destination
    Add,    // light added (glows, sparks); alpha saturates at 1
    Under,  // source drawn behind what is already there
    Erase,  // removes coverage (cut-outs)
};

class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(const Shape& shape, const Paint& paint, Blend blend = Blend::Over);
    // An outline centred on the shape's edge.
    void Stroke(const Shape& shape, float width, const Paint& paint, Blend blend = Blend::Over);
    // The shape's coverage blurred by about `radius` pixels and tinted.
    void Glow(const Shape& shape, float radius, Color tint, Blend blend = Blend::Add);
    // Everything drawn so far, blurred and tinted, put underneath: a halo for a whole sprite.
    void GlowUnder(float radius, Color tint);
    void FillAll(const Paint& paint, Blend blend = Blend::Over);
    // A straight-alpha bitmap at integer offset (x, y), scaled by `opacity`.
    void Draw(const Bitmap& image, int x, int y, float opacity = 1.0f, Blend blend = Blend::Over);

    // Premultiplied colour of one pixel.
    Color Pixel(int x, int y) const {
        const float* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void SetPixel(int x, int y, Color premultiplied) {
        float* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
        p[0] = premultiplied.r;
        p[1] = premultiplied.g;
        p[2] = premultiplied.b;
        p[3] = premultiplied.a;
    }

    // Straight-alpha RGBA8. Fully transparent pixels take the colour of their visible
    // neighbours so that filtered sampling at edges shows no dark rim.
    Bitmap ToBitmap() const;

  private:
    void Blend1(float* px, Color src, float coverage, Blend blend) const;
    template <class Coverage>
    void Rasterise(Box box, const Paint& paint, Blend blend, Coverage coverage);
    void CompositeMask(const std::vector<float>& mask, int x0, int y0, int w, int h, Color tint,
                       Blend blend);

    int width_, height_;
    std::vector<float> rgba_;  // premultiplied, 4 floats a pixel
};

// Separable blur (three box passes, close to a Gaussian of sigma ≈ radius / 2) of a w × h
// single-channel buffer in place.
void BlurMask(std::vector<float>& mask, int w, int h, float radius);

}  // namespace sv::art
