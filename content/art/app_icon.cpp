// The app icon: a tile the launcher can round or mask, a few stars, and the emblem filling most
// of it. The emblem is drawn at 320 pixels and resampled, so every size shows the same art.

#include "content/art/app_icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

// Resamples straight-alpha `src` to w × h in premultiplied colour (so transparent pixels do
// not darken edges): the average of the source area under each pixel when shrinking, bilinear
// when growing.
Bitmap Resample(const Bitmap& src, int w, int h) {
    Bitmap out(w, h);
    const float sx = static_cast<float>(src.width) / w, sy = static_cast<float>(src.height) / h;
    auto premultiplied = [&](int x, int y) {
        const Color32& c =
            src.at(std::clamp(x, 0, src.width - 1), std::clamp(y, 0, src.height - 1));
        const float a = c.a / 255.0f;
        return Color{c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color sum{0, 0, 0, 0};
            float weight = 0;
            auto add = [&](int px, int py, float wgt) {
                const Color c = premultiplied(px, py);
                sum = {sum.r + c.r * wgt, sum.g + c.g * wgt, sum.b + c.b * wgt, sum.a + c.a * wgt};
                weight += wgt;
            };
            if (sx > 1 || sy > 1) {
                const float x0 = x * sx, x1 = x0 + sx, y0 = y * sy, y1 = y0 + sy;
                for (int py = static_cast<int>(y0); py < std::ceil(y1); ++py)
                    for (int px = static_cast<int>(x0); px < std::ceil(x1); ++px) {
                        const float cover =
                            (std::min<float>(x1, px + 1) - std::max<float>(x0, px)) *
                            (std::min<float>(y1, py + 1) - std::max<float>(y0, py));
                        if (cover > 0) add(px, py, cover);
                    }
            } else {
                const float fx = (x + 0.5f) * sx - 0.5f, fy = (y + 0.5f) * sy - 0.5f;
                const int ix = static_cast<int>(std::floor(fx)),
                          iy = static_cast<int>(std::floor(fy));
                const float tx = fx - ix, ty = fy - iy;
                add(ix, iy, (1 - tx) * (1 - ty));
                add(ix + 1, iy, tx * (1 - ty));
                add(ix, iy + 1, (1 - tx) * ty);
                add(ix + 1, iy + 1, tx * ty);
            }
            const float a = sum.a / weight;
            auto channel = [&](float premul) {
                return static_cast<uint8_t>(
                    std::lround(std::clamp(premul / sum.a, 0.0f, 1.0f) * 255));
            };
            out.at(x, y) = a <= 0 ? Color32{0, 0, 0, 0}
                                  : Color32{channel(sum.r), channel(sum.g), channel(sum.b),
                                            static_cast<uint8_t>(std::lround(a * 255))};
        }
    return out;
}

Sprite BuildAppIcon(int size) {
    const float s = static_cast<float>(size), inset = s * 0.03f;
    Canvas c(size, size);
    const Shape tile = Shape::RoundRect({inset, inset}, {s - inset, s - inset}, s * 0.2f);
    c.Fill(tile, Paint::Radial({s * 0.5f, s * 0.38f}, s * 0.75f, Hex(0x1C2A66), pal::kInk));
    Rng rng(0x1C0);
    for (int i = 0; i < 18; ++i) {
        const Vec2 at{rng.Uniform(0.1f, 0.9f) * s, rng.Uniform(0.1f, 0.9f) * s};
        const float r = rng.Uniform(0.004f, 0.01f) * s;
        c.Fill(Shape::Circle(at, std::max(r, 0.6f)),
               WithAlpha(pal::kWhite, rng.Uniform(0.3f, 0.8f)));
    }
    c.Stroke(tile, std::max(1.0f, s * 0.012f), WithAlpha(pal::kCyan, 0.7f));
    // The emblem's glow fills its own 320-pixel canvas, so it can nearly reach the tile's edge.
    const int emblem = static_cast<int>(std::lround(s * 0.98f));
    const int at = (size - emblem) / 2;
    Bitmap scratch;  // the logo's pixels, where they are read on demand
    if (const Bitmap* logo = Logo().image->Read(scratch))
        c.Draw(Resample(*logo, emblem, emblem), at, at);
    return ToSprite(c);
}

}  // namespace

Sprite AppIcon(int size) {
    if (size < kMinAppIconSize || size > kMaxAppIconSize)
        throw std::out_of_range("art: AppIcon(" + std::to_string(size) + ") is out of range " +
                                std::to_string(kMinAppIconSize) + "-" +
                                std::to_string(kMaxAppIconSize));
    const std::string key = "appIcon" + std::to_string(size);
    // The window hands its icon's pixels to the system as they are: held.
    if (size == kWindowIconSize)
        return CachedSprite(
            key, [size] { return BuildAppIcon(size); }, {0.5f, 0.5f}, Pixels::Held);
    return Memo<Sprite>(key, [size] { return BuildAppIcon(size); });
}

}  // namespace sv::art
