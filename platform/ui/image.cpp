/*
 * Builds the quads an image is drawn with, and its final colour. The rect becomes one quad, or a
 * grid of up to nine when the sprite has a bitmap and a border is set; the fill then cuts those
 * quads, moving their uvs along, so a part-filled bar reveals its picture instead of squeezing it.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

namespace sv {
namespace {

// Cuts `q` to [lo, hi] along one axis (0: x, 1: y), moving its uvs with the cut.
bool Clip(UIQuad& q, int axis, float lo, float hi) {
    float& qMin = axis == 0 ? q.min.x : q.min.y;
    float& qMax = axis == 0 ? q.max.x : q.max.y;
    const float a = std::max(qMin, lo), b = std::min(qMax, hi);
    // Nothing is left inside the range: the quad stays untouched and the caller drops it. Past
    // this test the span is above zero, so the divisions hold.
    if (!(b > a)) return false;
    const float span = qMax - qMin;
    const float t0 = (a - qMin) / span, t1 = (b - qMin) / span;
    if (axis == 0) {
        const float u0 = q.uLeft, u1 = q.uRight;
        q.uLeft = u0 + (u1 - u0) * t0;
        q.uRight = u0 + (u1 - u0) * t1;
    } else {
        // y grows upward while v grows downward: the quad's bottom is vBottom.
        const float v0 = q.vBottom, v1 = q.vTop;
        q.vBottom = v0 + (v1 - v0) * t0;
        q.vTop = v0 + (v1 - v0) * t1;
    }
    // The edges are references into the quad, so they change only after the fractions are taken
    // from the old ones.
    qMin = a;
    qMax = b;
    return true;
}

// Shrinks a pair of borders proportionally when they do not fit in `extent`.
void Fit(float& a, float& b, float extent) {
    a = std::max(a, 0.0f);
    b = std::max(b, 0.0f);
    if (a + b > extent && a + b > 0) {
        // Borders of 30 and 10 in an extent of 20 scale by 0.5 to 15 and 5; they then meet and
        // leave the middle no room.
        const float k = std::max(extent, 0.0f) / (a + b);
        a *= k;
        b *= k;
    }
}

}  // namespace

void Image::setFillAmount(float f) {
    // NaN is caught first because clamp would hand it back unchanged.
    fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

Color32 Image::drawColor() const {
    return Color{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}
        .ToColor32();
}

void Image::BuildQuads(const UIRect& r, std::vector<UIQuad>& out) const {
    out.clear();
    if (!(r.width > 0) || !(r.height > 0)) return;
    float u0 = 0, u1 = 1, vTop = 0, vBottom = 1;
    const Bitmap* bmp = sprite.image.get();
    if (bmp && bmp->width > 0 && bmp->height > 0) {
        const float W = static_cast<float>(bmp->width), H = static_cast<float>(bmp->height);
        // A region 64 wide at x = 32 of a 128-wide bitmap runs from u 0.25 to 0.75.
        u0 = sprite.x / W;
        u1 = (sprite.x + sprite.regionWidth()) / W;
        vTop = sprite.y / H;
        vBottom = (sprite.y + sprite.regionHeight()) / H;
    }

    const bool sliced = bmp && bmp->width > 0 && bmp->height > 0 &&
                        (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    if (!sliced) {
        out.push_back({r.min(), r.max(), u0, u1, vTop, vBottom});
    } else {
        const float W = static_cast<float>(bmp->width), H = static_cast<float>(bmp->height);
        float left = border.x, right = border.z, bottom = border.y, top = border.w;
        // The uv cuts use the borders before they are shrunk to the rect, so a squeezed corner
        // still shows its whole piece of the sprite.
        const float uL = u0 + std::max(left, 0.0f) / W, uR = u1 - std::max(right, 0.0f) / W;
        const float vB = vBottom - std::max(bottom, 0.0f) / H, vT = vTop + std::max(top, 0.0f) / H;
        Fit(left, right, r.width);
        Fit(bottom, top, r.height);
        const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
        const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
        const float us[4] = {u0, uL, uR, u1};
        const float vs[4] = {vBottom, vB, vT, vTop};  // matching ys, bottom to top
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // A zero border, or a middle squeezed out by the borders, gives a cell without
                // area.
                if (!(xs[col + 1] > xs[col]) || !(ys[row + 1] > ys[row])) continue;
                out.push_back({{xs[col], ys[row]},
                               {xs[col + 1], ys[row + 1]},
                               us[col],
                               us[col + 1],
                               vs[row + 1],
                               vs[row]});
            }
        }
    }

    if (fillMethod == FillMethod::None) return;
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    const float start = axis == 0 ? r.x : r.y, extent = axis == 0 ? r.width : r.height;
    // With x = 10, width 200 and amount 0.25, origin 1 keeps 160 to 210 and origin 0 keeps 10 to
    // 60. At amount 0 both ends coincide and no quad survives.
    const float lo = fillOrigin == 0 ? start : start + extent - extent * fillAmount_;
    const float hi = fillOrigin == 0 ? start + extent * fillAmount_ : start + extent;
    size_t kept = 0;
    // Survivors are packed to the front in place; the write index never passes the quad being
    // read.
    for (UIQuad& q : out)
        if (Clip(q, axis, lo, hi)) out[kept++] = q;
    out.resize(kept);
}

}  // namespace sv
