/*
 * Paints anti-aliased vector shapes in software onto a float RGBA buffer and converts the result
 * to an 8-bit bitmap. A shape answers how far a point lies from its edge, a paint answers which
 * colour belongs there, and the canvas turns distance into coverage and blends pixel by pixel.
 * Glows take a second path: coverage goes into a mask, which is blurred and then tinted through
 * the same blend step. Colours are premultiplied by alpha from the moment a paint or tint is taken
 * in until ToBitmap divides it out again. Results depend on call order, since each call blends
 * with what the buffer already holds.
 */
#include "content/art/paint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace sv::art {
namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Blending and gradient mixing both work on this form. Without it, a stop that fades to
// transparent would still pull its full colour into the mix.
Color Premultiply(Color c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Returns the square so that callers can compare many segments and take one root at the end.
// Clamping t makes the ends count as points: for a segment from (0, 0) to (10, 0), the point (3,
// 4) gives 16 and (13, 4) gives 25. A segment of zero length falls back to the distance from a.
float SegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float len2 = Dot(ba, ba);
    float t = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
    Vec2 d = pa - ba * t;
    return Dot(d, d);
}

// Coverage of a pixel whose centre lies `d` pixels outside an edge: a one-pixel ramp.
float EdgeCoverage(float d) {
    // A centre right on the edge gives 0.5; half a pixel outside gives 0 and half a pixel inside
    // gives 1.
    return Clamp01(0.5f - d);
}

// Clamping comes before the cast because converting an out-of-range float to an integer is
// undefined. Adding 0.5 rounds to nearest, so 0.5 becomes 128.
uint8_t To8(float v) {
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

void BoxBlurLine(const float* in, float* out, int n, int stride, int k, float* tmp) {
    for (int i = 0; i < n; ++i)
        tmp[i] = in[i * stride];
    float sum = 0;
    for (int i = 0; i <= std::min(k, n - 1); ++i)
        sum += tmp[i];
    // The divisor stays the full window size even where the window hangs over an end, so samples
    // outside the line count as zero.
    const float inv = 1.0f / (2 * k + 1);
    for (int i = 0; i < n; ++i) {
        out[i * stride] = sum * inv;
        // Moves the window from i to i + 1: one sample enters on the right and one leaves on the
        // left, each skipped when it lies outside the line.
        int add = i + k + 1, drop = i - k;
        if (add < n) sum += tmp[add];
        if (drop >= 0) sum -= tmp[drop];
    }
}

}  // namespace

// ---- Paint -------------------------------------------------------------------------------

Paint::Paint(Color c) {
    stops_[0] = {0, Premultiply(c)};
}

Paint Paint::Linear(Vec2 from, Vec2 to, Color a, Color b) {
    return Linear(from, to, {{0, a}, {1, b}});
}

// Stops must be listed by rising t, because At walks them in order and does not sort.
Paint Paint::Linear(Vec2 from, Vec2 to, std::initializer_list<Stop> stops) {
    Paint p;
    p.kind_ = Kind::Linear;
    p.origin_ = from;
    Vec2 d = to - from;
    float len2 = Dot(d, d);
    // Dividing by the squared length makes the dot product in At run from 0 at one end to 1 at the
    // other. From (0, 4) to (0, 30), a point at y 17 gives 13 / 26 = 0.5. Equal ends leave a zero
    // axis, so the first stop's position decides the colour everywhere.
    p.axis_ = len2 > 0 ? d * (1.0f / len2) : Vec2{};
    p.count_ = 0;
    // Checked before the copy below, which writes into stops_ without a bound of its own.
    if (stops.size() > 4) throw std::invalid_argument("art: a gradient takes at most 4 stops");
    for (const Stop& s : stops)
        p.stops_[p.count_++] = {s.t, Premultiply(s.color)};
    // An empty list becomes one transparent stop, so that At has a colour to return.
    if (p.count_ == 0) p.stops_[p.count_++] = {0, Color{0, 0, 0, 0}};
    return p;
}

Paint Paint::Radial(Vec2 centre, float radius, Color inner, Color outer) {
    return Radial(centre, radius, {{0, inner}, {1, outer}});
}

// Borrows Linear for its stop handling, then replaces the axis: its x now holds 1 / radius, which
// At multiplies by the distance from the centre. A radius of zero or less gives t = 0 everywhere.
Paint Paint::Radial(Vec2 centre, float radius, std::initializer_list<Stop> stops) {
    Paint p = Linear(centre, centre, stops);
    p.kind_ = Kind::Radial;
    p.axis_ = {radius > 0 ? 1.0f / radius : 0.0f, 0};
    return p;
}

// Positions before the first stop or after the last take that stop's colour. Between them, the
// first stop at or beyond t ends the span: with stops at 0, 0.42, 0.58 and 1, t = 0.5 lies halfway
// between the second and third.
Color Paint::At(Vec2 p) const {
    if (kind_ == Kind::Solid || count_ == 1) return stops_[0].color;
    float t = kind_ == Kind::Linear ? Dot(p - origin_, axis_) : (p - origin_).Length() * axis_.x;
    if (t <= stops_[0].t) return stops_[0].color;
    for (int i = 1; i < count_; ++i) {
        if (t <= stops_[i].t) {
            float span = stops_[i].t - stops_[i - 1].t;
            float u = span > 0 ? (t - stops_[i - 1].t) / span : 1.0f;
            return Mix(stops_[i - 1].color, stops_[i].color, u);
        }
    }
    return stops_[count_ - 1].color;
}

// ---- Shape -------------------------------------------------------------------------------

Shape Shape::Circle(Vec2 centre, float radius) {
    Shape s;
    s.kind_ = Kind::Circle;
    s.a_ = centre;
    s.r_ = radius;
    return s;
}

Shape Shape::Ellipse(Vec2 centre, Vec2 radii) {
    Shape s;
    s.kind_ = Kind::Ellipse;
    s.a_ = centre;
    // Distance divides by these radii, so they are kept above zero.
    s.b_ = {std::max(radii.x, 1e-3f), std::max(radii.y, 1e-3f)};
    return s;
}

// Stored as centre and half size. The radius is cut to the shorter half side, so a large one gives
// fully rounded ends. min must not exceed max on either axis, since std::clamp needs its lower
// bound not above its upper.
Shape Shape::RoundRect(Vec2 min, Vec2 max, float radius) {
    Shape s;
    s.kind_ = Kind::RoundRect;
    s.a_ = (min + max) * 0.5f;
    s.b_ = (max - min) * 0.5f;
    s.r_ = std::clamp(radius, 0.0f, std::min(s.b_.x, s.b_.y));
    return s;
}

Shape Shape::Polygon(std::vector<Vec2> points) {
    return Polygon(std::vector<std::vector<Vec2>>{std::move(points)});
}

// All contours go into one inside test, so a contour drawn within another cuts a hole.
Shape Shape::Polygon(std::vector<std::vector<Vec2>> contours) {
    Shape s;
    s.kind_ = Kind::Polygon;
    s.contours_ = std::move(contours);
    return s;
}

Shape Shape::Line(Vec2 a, Vec2 b, float width) {
    return Polyline({a, b}, width);
}

Shape Shape::Polyline(std::vector<Vec2> points, float width) {
    Shape s;
    s.kind_ = Kind::Polyline;
    s.r_ = width * 0.5f;
    s.contours_.push_back(std::move(points));
    return s;
}

Shape Shape::Ring(Vec2 centre, float radius, float width) {
    Shape s;
    s.kind_ = Kind::Ring;
    s.a_ = centre;
    s.r_ = radius;
    s.b_ = {width * 0.5f, 0};
    return s;
}

// Signed distance in pixels from the edge: negative inside, positive outside. Fill and Stroke
// derive their coverage from it, so accuracy matters most near zero.
float Shape::Distance(Vec2 p) const {
    switch (kind_) {
        case Kind::Circle:
            return (p - a_).Length() - r_;
        case Kind::Ring:
            return std::fabs((p - a_).Length() - r_) - b_.x;
        case Kind::Ellipse: {
            // A close approximation of the exact distance, good to well under a pixel near the
            // edge, which is all the anti-aliasing needs.
            Vec2 q = p - a_;
            Vec2 n{q.x / b_.x, q.y / b_.y};
            Vec2 n2{q.x / (b_.x * b_.x), q.y / (b_.y * b_.y)};
            float k0 = n.Length(), k1 = n2.Length();
            // At the exact centre the formula below would divide zero by zero.
            if (k1 == 0) return -std::min(b_.x, b_.y);
            return k0 * (k0 - 1.0f) / k1;
        }
        case Kind::RoundRect: {
            // Folds the point into one quadrant and measures from an inner rectangle shrunk by the
            // corner radius, which is taken off again at the end. For a square from 4 to 124 with
            // radius 26, the point (124, 64) gives q = (26, -34) and so a distance of 0.
            Vec2 q{std::fabs(p.x - a_.x) - (b_.x - r_), std::fabs(p.y - a_.y) - (b_.y - r_)};
            Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - r_;
        }
        case Kind::Polyline: {
            const auto& pts = contours_.front();
            if (pts.empty()) return std::numeric_limits<float>::max();
            // Starting from the first point lets a single-point line come out as a round dot. Ends
            // and joints are round for the same reason: they lie at a fixed distance from a point.
            float best = Dot(p - pts[0], p - pts[0]);
            for (size_t i = 1; i < pts.size(); ++i)
                best = std::min(best, SegmentDistanceSq(p, pts[i - 1], pts[i]));
            return std::sqrt(best) - r_;
        }
        case Kind::Polygon: {
            float best = std::numeric_limits<float>::max();
            bool inside = false;
            for (const auto& pts : contours_) {
                // j trails i by one and starts at the last point, so the outline closes itself
                // without repeating its first point.
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    Vec2 a = pts[j], b = pts[i];
                    best = std::min(best, SegmentDistanceSq(p, a, b));
                    // Counts the edges crossed by a ray towards larger x; an odd total means
                    // inside. Using the same strict comparison for both ends counts a shared
                    // vertex once and skips level edges, so the division never meets a zero
                    // height.
                    if ((a.y > p.y) != (b.y > p.y) &&
                        p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                        inside = !inside;
                }
            }
            float d = std::sqrt(best);
            return inside ? -d : d;
        }
    }
    return 0;
}

Box Shape::Bounds() const {
    switch (kind_) {
        case Kind::Circle:
            return {a_.x - r_, a_.y - r_, a_.x + r_, a_.y + r_};
        case Kind::Ring: {
            float e = r_ + b_.x;
            return {a_.x - e, a_.y - e, a_.x + e, a_.y + e};
        }
        case Kind::Ellipse:
        case Kind::RoundRect:
            return {a_.x - b_.x, a_.y - b_.y, a_.x + b_.x, a_.y + b_.y};
        case Kind::Polygon:
        case Kind::Polyline: {
            // The box starts inside out, so that the first point sets all four sides.
            Box b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
            for (const auto& pts : contours_) {
                for (Vec2 p : pts) {
                    b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x),
                         std::max(b.y1, p.y)};
                }
            }
            // Polyline points lie on the centre line, so the box grows by half the width.
            float e = kind_ == Kind::Polyline ? r_ : 0.0f;
            return {b.x0 - e, b.y0 - e, b.x1 + e, b.y1 + e};
        }
    }
    return {};
}

// Walks the points backwards, so that the mirrored side continues the outline where the right half
// ended and forms one loop. The input should run from axis to axis. About axis 42, (50, 10)
// becomes (34, 10).
std::vector<Vec2> MirrorX(const std::vector<Vec2>& rightHalf, float axis) {
    std::vector<Vec2> out = rightHalf;
    for (auto it = rightHalf.rbegin(); it != rightHalf.rend(); ++it) {
        // Points on the axis are shared by both halves; listing them twice would add a zero
        // length edge, harmless but wasteful.
        if (it->x == axis) continue;
        out.push_back({2 * axis - it->x, it->y});
    }
    return out;
}

// ---- Canvas ------------------------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      rgba_(static_cast<size_t>(width_) * height_ * 4, 0.0f) {}

// Both px and src are premultiplied, so coverage scales all four channels alike. Under fills just
// the transparency a pixel has left and leaves opaque pixels as they are; Erase uses the source's
// alpha and ignores its colour.
void Canvas::Blend1(float* px, Color src, float coverage, Blend blend) const {
    float r = src.r * coverage, g = src.g * coverage, b = src.b * coverage, a = src.a * coverage;
    switch (blend) {
        case Blend::Over: {
            float k = 1.0f - a;
            px[0] = r + px[0] * k;
            px[1] = g + px[1] * k;
            px[2] = b + px[2] * k;
            px[3] = a + px[3] * k;
            break;
        }
        case Blend::Under: {
            float k = 1.0f - px[3];
            px[0] += r * k;
            px[1] += g * k;
            px[2] += b * k;
            px[3] += a * k;
            break;
        }
        case Blend::Add:
            // Alpha is raised first because the colours are then capped at it. A premultiplied
            // channel above its alpha would come out beyond full brightness in ToBitmap.
            px[3] = std::min(1.0f, px[3] + a);
            px[0] = std::min(px[3], px[0] + r);
            px[1] = std::min(px[3], px[1] + g);
            px[2] = std::min(px[3], px[2] + b);
            break;
        case Blend::Erase: {
            float k = 1.0f - a;
            for (int i = 0; i < 4; ++i)
                px[i] *= k;
            break;
        }
    }
}

// The box grows by a pixel on each side because the edge ramp reaches half a pixel beyond the
// shape, and is then clipped to the canvas. Paint and coverage are both sampled at pixel centres.
template <class Coverage>
void Canvas::Rasterise(Box box, const Paint& paint, Blend blend, Coverage coverage) {
    int x0 = std::max(0, static_cast<int>(std::floor(box.x0 - 1)));
    int y0 = std::max(0, static_cast<int>(std::floor(box.y0 - 1)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(box.x1 + 1)));
    int y1 = std::min(height_, static_cast<int>(std::ceil(box.y1 + 1)));
    for (int y = y0; y < y1; ++y) {
        float* row = &rgba_[(static_cast<size_t>(y) * width_) * 4];
        for (int x = x0; x < x1; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            float c = coverage(p);
            if (c <= 0) continue;
            Blend1(row + x * 4, paint.At(p), c, blend);
        }
    }
}

void Canvas::Fill(const Shape& shape, const Paint& paint, Blend blend) {
    Rasterise(shape.Bounds(), paint, blend,
              [&](Vec2 p) { return EdgeCoverage(shape.Distance(p)); });
}

// Taking the absolute distance turns the edge into a band centred on it: a width of 2.5 covers
// 1.25 pixels on either side. The box grows by the same half width.
void Canvas::Stroke(const Shape& shape, float width, const Paint& paint, Blend blend) {
    Box b = shape.Bounds();
    float e = width * 0.5f;
    Rasterise({b.x0 - e, b.y0 - e, b.x1 + e, b.y1 + e}, paint, blend,
              [&](Vec2 p) { return EdgeCoverage(std::fabs(shape.Distance(p)) - e); });
}

void Canvas::FillAll(const Paint& paint, Blend blend) {
    Rasterise({0, 0, static_cast<float>(width_), static_cast<float>(height_)}, paint, blend,
              [](Vec2) { return 1.0f; });
}

void Canvas::Glow(const Shape& shape, float radius, Color tint, Blend blend) {
    // The mask covers the whole blurred shape, also beyond the canvas, so that a glow cut by
    // the edge has the same values as its continuation on a neighbouring canvas.
    Box b = shape.Bounds();
    // Three blur passes reach at most about radius + 1.5 pixels and the edge ramp adds half a
    // pixel, hence the 2.
    float e = radius + 2;
    // The limits keep a huge or distant shape from asking for a huge mask: it spans at most about
    // nine canvas widths and heights plus a margin.
    int x0 = static_cast<int>(std::floor(std::max(b.x0 - e, -4.0f * width_ - 64)));
    int y0 = static_cast<int>(std::floor(std::max(b.y0 - e, -4.0f * height_ - 64)));
    int x1 = static_cast<int>(std::ceil(std::min(b.x1 + e, 5.0f * width_ + 64)));
    int y1 = static_cast<int>(std::ceil(std::min(b.y1 + e, 5.0f * height_ + 64)));
    if (x1 <= 0 || y1 <= 0 || x0 >= width_ || y0 >= height_) return;
    int w = x1 - x0, h = y1 - y0;
    std::vector<float> mask(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask[y * w + x] = EdgeCoverage(shape.Distance({x0 + x + 0.5f, y0 + y + 0.5f}));
    BlurMask(mask, w, h, radius);
    CompositeMask(mask, x0, y0, w, h, tint, blend);
}

// Blurs the alpha of everything drawn so far and lays it beneath, so the glow shows where the
// canvas is not opaque. Unlike Glow, the mask ends at the canvas, and nothing beyond it
// contributes.
void Canvas::GlowUnder(float radius, Color tint) {
    std::vector<float> mask(static_cast<size_t>(width_) * height_);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = rgba_[i * 4 + 3];
    BlurMask(mask, width_, height_, radius);
    CompositeMask(mask, 0, 0, width_, height_, tint, Blend::Under);
}

void Canvas::CompositeMask(const std::vector<float>& mask, int x0, int y0, int w, int h, Color tint,
                           Blend blend) {
    Color src = Premultiply(tint);
    // A mask may start left of or above the canvas. With y0 = -5 the loop begins at mask row 5,
    // which lands on canvas row 0.
    for (int y = std::max(0, -y0); y < h && y0 + y < height_; ++y) {
        float* row = &rgba_[(static_cast<size_t>(y0 + y) * width_) * 4];
        for (int x = std::max(0, -x0); x < w && x0 + x < width_; ++x) {
            float m = mask[y * w + x];
            // Blurring keeps a running sum, whose rounding can push a value slightly past 1, hence
            // the cap.
            if (m > 1e-4f) Blend1(row + (x0 + x) * 4, src, std::min(m, 1.0f), blend);
        }
    }
}

void Canvas::Draw(const Bitmap& image, int x, int y, float opacity, Blend blend) {
    for (int sy = 0; sy < image.height; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < image.width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            Color32 c = image.at(sx, sy);
            if (c.a == 0) continue;
            Blend1(&rgba_[(static_cast<size_t>(dy) * width_ + dx) * 4],
                   Premultiply(Color::From32(c)), opacity, blend);
        }
    }
}

Bitmap Canvas::ToBitmap() const {
    Bitmap out(width_, height_);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const float* p = &rgba_[i * 4];
        float a = Clamp01(p[3]);
        // Undoes the premultiplication: (0.3, 0.15, 0, 0.6) becomes (0.5, 0.25, 0) and is stored
        // as 128, 64, 0 with alpha 153. Zero alpha gives black instead of a division by zero.
        float inv = a > 0 ? 1.0f / a : 0.0f;
        out.pixels[i] = {To8(p[0] * inv), To8(p[1] * inv), To8(p[2] * inv), To8(a)};
    }
    // Bleed visible colour one pixel into the transparent surround.
    bool anyClear = false;
    for (const Color32& c : out.pixels)
        anyClear |= c.a == 0;
    if (!anyClear) return out;
    std::vector<Color32> src = out.pixels;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (src[y * width_ + x].a != 0) continue;
            // Averages the visible pixels among the eight neighbours and keeps alpha at 0, so the
            // picture itself does not change. Smooth scaling that mixes neighbouring pixels then
            // finds a matching colour at the edge instead of black.
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const Color32& c = src[ny * width_ + nx];
                    if (c.a == 0) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++n;
                }
            }
            if (n > 0)
                out.at(x, y) = {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n),
                                static_cast<uint8_t>(b / n), 0};
        }
    }
    return out;
}

// Three box blurs in a row come close to a Gaussian. Each takes a third of the radius as its half
// width, but at least 1: a radius of 16.25 gives k = 5. The mask must hold w * h values and is
// blurred in place.
void BlurMask(std::vector<float>& mask, int w, int h, float radius) {
    int k = std::max(1, static_cast<int>(std::lround(radius / 3.0f)));
    // Shared by row and column passes, so it is sized for the longer of the two.
    std::vector<float> tmp(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BoxBlurLine(&mask[y * w], &mask[y * w], w, 1, k, tmp.data());
        for (int x = 0; x < w; ++x)
            BoxBlurLine(&mask[x], &mask[x], h, w, k, tmp.data());
    }
}

}  // namespace sv::art
