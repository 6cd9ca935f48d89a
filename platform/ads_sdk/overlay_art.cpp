/*
 * Paints by distance: a shape is a closure giving a point's signed distance to its edge, so shapes
 * combine with min and max. Fill samples the distance at each pixel's centre, turns it into
 * coverage and blends the colour in. The closures hold copies of their arguments and may outlive
 * them. The rows Fill may touch come from a band kept per thread, which RowBand sets and puts
 * back.
 */
#include "platform/ads_sdk/overlay_art.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace sv::adsdk::art {
namespace {

thread_local int bandBegin = 0, bandEnd = INT_MAX;

}  // namespace

// An inner band replaces the outer one rather than being cut to it, and bands must end in the
// reverse of the order they began.
RowBand::RowBand(int begin, int end) : begin_(bandBegin), end_(bandEnd) {
    bandBegin = begin;
    bandEnd = end;
}

RowBand::~RowBand() {
    bandBegin = begin_;
    bandEnd = end_;
}

Shape RoundedRect(Box box, float radius) {
    const Vec2 c = box.centre();
    // The radius is held to half the shorter side: a 100 by 40 box asked for 30 gets 20 and has
    // half-round ends.
    const float r = std::min({radius, box.w * 0.5f, box.h * 0.5f});
    const float hx = box.w * 0.5f - r, hy = box.h * 0.5f - r;
    return [=](Vec2 p) {
        const float qx = std::fabs(p.x - c.x) - hx, qy = std::fabs(p.y - c.y) - hy;
        const float outside = Vec2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.Length();
        // The second term counts only inside. At the centre of a 100 by 40 box with radius 10, qx
        // is -40 and qy -10, giving -10 - 10 = -20, the distance to the nearest edge.
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Shape Disc(Vec2 centre, float radius) {
    return [=](Vec2 p) { return (p - centre).Length() - radius; };
}

Shape Ring(Vec2 centre, float radius, float width) {
    return [=](Vec2 p) { return std::fabs((p - centre).Length() - radius) - width * 0.5f; };
}

Shape Line(Vec2 a, Vec2 b, float width) {
    return [=](Vec2 p) {
        const Vec2 ab = b - a, ap = p - a;
        const float len2 = ab.x * ab.x + ab.y * ab.y;
        // Clamping t to the segment makes the round ends; when both points coincide t is 0 and the
        // stroke is a disc.
        const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
        return (ap - ab * t).Length() - width * 0.5f;
    };
}

Shape Convex(std::initializer_list<Vec2> points) {
    // The largest signed distance to the edges' lines: exact along the edges, which is where
    // the anti-aliasing reads it.
    std::vector<Vec2> pts(points);
    return [pts](Vec2 p) {
        float d = -1e30f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            const Vec2 e = b - a;
            const float len = e.Length();
            // A repeated point makes an edge without direction, which would divide by zero.
            if (len <= 0) continue;
            // Outward normal of a clockwise (on screen) polygon.
            d = std::max(d, ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / len);
        }
        return d;
    };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); };
}

Shape Intersect(Shape shape, Shape clip) {
    return [a = std::move(shape), b = std::move(clip)](Vec2 p) { return std::max(a(p), b(p)); };
}

void Fill(Bitmap& into, const Shape& shape, Box bounds, Color top, Color bottom, float softness) {
    const float soft = std::max(softness, 1e-3f);
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x)));
    const int y0 = std::max({0, bandBegin, static_cast<int>(std::floor(bounds.y))});
    const int x1 = std::min(into.width, static_cast<int>(std::ceil(bounds.right())));
    const int y1 = std::min({into.height, bandEnd, static_cast<int>(std::ceil(bounds.bottom()))});
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    for (int y = y0; y < y1; ++y) {
        // The gradient follows `bounds`, not the band, so a row gets the same colour whichever
        // band paints it.
        const float t = bounds.h > 0 ? std::clamp((y + 0.5f - bounds.y) / bounds.h, 0.0f, 1.0f) : 0;
        const Color c = Mix(top, bottom, t);
        const Color32 solid{byte(c.r), byte(c.g), byte(c.b), 255};
        for (int x = x0; x < x1; ++x) {
            // With softness 1, coverage is full at half a pixel inside the edge, 0.5 on it and
            // zero half a pixel outside; softness 4 spreads that over 2 pixels each way.
            const float cover =
                shape ? std::clamp(0.5f - shape({x + 0.5f, y + 0.5f}) / soft, 0.0f, 1.0f) : 1.0f;
            const float a = c.a * cover;
            if (a <= 0) continue;
            Color32& d = into.at(x, y);
            if (a >= 1) {
                d = solid;
                continue;
            }
            if (d.a == 255) {  // over an opaque pixel, as most of the art is
                const float keep = (1 - a) / 255.0f;
                d = {byte(c.r * a + d.r * keep), byte(c.g * a + d.g * keep),
                     byte(c.b * a + d.b * keep), 255};
                continue;
            }
            // Straight (not premultiplied) alpha, as every Bitmap holds it.
            const float da = d.a / 255.0f;
            // Painting alpha 0.5 over alpha 0.5 gives 0.75, with the new colour weighing two
            // thirds and the old one third. As a is above 0 here, so is the divisor oa.
            const float oa = a + da * (1 - a);
            const float keep = da * (1 - a) / oa, put = a / oa;
            d = {byte(c.r * put + d.r / 255.0f * keep), byte(c.g * put + d.g / 255.0f * keep),
                 byte(c.b * put + d.b / 255.0f * keep), byte(oa)};
        }
    }
}

Color Rgb(uint32_t hex, float alpha) {
    return {((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
            alpha};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

}  // namespace sv::adsdk::art
