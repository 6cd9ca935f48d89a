// The scrolling star field. Both pieces are cut from one picture that repeats vertically every
// two piece heights, so the top row of either piece continues the bottom row of the other.

#include <algorithm>
#include <array>
#include <cmath>

#include "content/art/art.h"
#include "content/art/build.h"

namespace sv::art {
namespace {

using namespace detail;

constexpr int kWidth = 720, kHeight = 1895, kPeriod = 2 * kHeight;
// Nebulae are soft, so they are computed on a coarse grid and interpolated.
constexpr int kCell = 5;
constexpr int kGridW = kWidth / kCell + 1, kGridH = kPeriod / kCell;
static_assert(kPeriod % kCell == 0 && kHeight % kCell == 0);

float Hash(int x, int y, int salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                 static_cast<uint32_t>(salt) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise that repeats every `cellsY` cells vertically; v is in cells.
float Noise(float u, float v, int cellsY, int salt) {
    int ix = static_cast<int>(std::floor(u)), iy = static_cast<int>(std::floor(v));
    float fx = Smooth(u - ix), fy = Smooth(v - iy);
    int y0 = ((iy % cellsY) + cellsY) % cellsY, y1 = (y0 + 1) % cellsY;
    float a = Hash(ix, y0, salt), b = Hash(ix + 1, y0, salt);
    float c = Hash(ix, y1, salt), d = Hash(ix + 1, y1, salt);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise at pixel (x, y) of the repeating picture, 0–1.
float Fbm(float x, float y, int baseCells, int octaves, int salt) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        int cells = baseCells << o;
        float scale = cells / static_cast<float>(kPeriod);
        sum += amp * Noise(x * scale, y * scale, cells, salt + o * 131);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float SmoothStep(float lo, float hi, float v) {
    return Smooth(std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f));
}

struct Cloud {
    Vec2 at, radius;
};

// Premultiplied (opaque) colour of the space and nebulae over the whole repeating picture.
std::vector<Color> BuildNebulaGrid() {
    Rng rng(0xB6);
    std::array<Cloud, 5> clouds;
    for (Cloud& c : clouds) {
        c.at = {rng.Uniform(60, kWidth - 60), rng.Uniform(0, kPeriod)};
        c.radius = {rng.Uniform(220, 340), rng.Uniform(300, 460)};
    }
    const Color deep = Hex(0x040821), navy = Hex(0x0A1440);
    const std::array<Color, 4> hues = {Hex(0x5A2AA8), Hex(0x1F4AB0), Hex(0x157A8E), Hex(0x8A2A86)};
    std::vector<Color> grid(static_cast<size_t>(kGridW) * kGridH);
    for (int gy = 0; gy < kGridH; ++gy) {
        for (int gx = 0; gx < kGridW; ++gx) {
            float x = gx * kCell, y = gy * kCell;
            float mask = 0;
            for (const Cloud& c : clouds) {
                float dy = std::fabs(y - c.at.y);
                dy = std::min(dy, kPeriod - dy);
                float dx = (x - c.at.x) / c.radius.x, ny = dy / c.radius.y;
                mask += std::exp(-2.2f * (dx * dx + ny * ny));
            }
            float dust = Fbm(x, y, 4, 4, 7);
            float cloud = SmoothStep(0.34f, 0.78f, Fbm(x, y, 6, 5, 1)) * std::min(mask, 1.0f);
            float hue = std::clamp((Fbm(x, y, 3, 2, 29) - 0.3f) / 0.4f, 0.0f, 0.999f) * 3.0f;
            int h0 = std::min(2, static_cast<int>(hue));
            Color tint = Mix(hues[h0], hues[h0 + 1], hue - h0);
            Color sky = Mix(deep, navy, dust * 0.8f);
            Color c = Mix(sky, tint, cloud * 0.7f);
            // Bright filaments inside the densest parts of a cloud.
            float core = SmoothStep(0.62f, 0.9f, Fbm(x, y, 12, 3, 53)) * cloud;
            c = Mix(c, Mix(tint, pal::kWhite, 0.35f), core * 0.35f);
            grid[gy * kGridW + gx] = {c.r, c.g, c.b, 1};
        }
    }
    return grid;
}

struct StarDot {
    Vec2 at;
    float radius, alpha;
    Color tint;
    int layer;  // 0 faint, 1 medium, 2 bright with a glint
};

std::vector<StarDot> BuildStars() {
    Rng rng(0x57A4);
    const std::array<Color, 4> tints = {pal::kWhite, Hex(0xBFD8FF), Hex(0xFFE8C0), Hex(0xFFC0E8)};
    std::vector<StarDot> stars;
    auto add = [&](int count, int layer, float r0, float r1, float a0, float a1) {
        for (int i = 0; i < count; ++i) {
            StarDot s;
            s.at = {rng.Uniform(2, kWidth - 2), rng.Uniform(0, kPeriod)};
            s.radius = rng.Uniform(r0, r1);
            s.alpha = rng.Uniform(a0, a1);
            float pick = rng.Uniform(0, 1);
            s.tint = tints[pick < 0.55f ? 0 : pick < 0.8f ? 1 : pick < 0.95f ? 2 : 3];
            s.layer = layer;
            stars.push_back(s);
        }
    };
    add(1700, 0, 0.45f, 0.85f, 0.25f, 0.75f);
    add(260, 1, 0.9f, 1.5f, 0.6f, 0.95f);
    add(26, 2, 1.6f, 2.3f, 0.9f, 1.0f);
    return stars;
}

void DrawStar(Canvas& c, const StarDot& s, Vec2 at) {
    Color tint = WithAlpha(s.tint, s.alpha);
    if (s.layer >= 1)
        c.Glow(Shape::Circle(at, s.radius), s.layer == 2 ? 12.0f : 4.0f,
               WithAlpha(Mix(s.tint, pal::kSky, 0.4f), s.layer == 2 ? 0.5f : 0.3f));
    if (s.layer == 2) {
        for (Vec2 d : {Vec2{1, 0}, Vec2{0, 1}}) {
            float len = s.radius * 7;
            for (float sign : {1.0f, -1.0f}) {
                Vec2 tip = at + d * (len * sign);
                c.Fill(Shape::Line(at, tip, 1.3f),
                       Paint::Linear(at, tip, tint, WithAlpha(s.tint, 0)), Blend::Add);
            }
        }
    }
    c.Fill(Shape::Circle(at, s.radius), tint, Blend::Add);
}

Sprite BuildPiece(int piece) {
    static const std::vector<Color> grid = BuildNebulaGrid();
    static const std::vector<StarDot> stars = BuildStars();
    Canvas c(kWidth, kHeight);
    const int top = piece * kHeight;
    for (int y = 0; y < kHeight; ++y) {
        float gyf = (top + y) / static_cast<float>(kCell);
        int gy0 = static_cast<int>(gyf);
        float fy = gyf - gy0;
        int gy1 = (gy0 + 1) % kGridH;
        gy0 %= kGridH;
        for (int x = 0; x < kWidth; ++x) {
            float gxf = x / static_cast<float>(kCell);
            int gx0 = static_cast<int>(gxf);
            float fx = gxf - gx0;
            const Color* r0 = &grid[gy0 * kGridW + gx0];
            const Color* r1 = &grid[gy1 * kGridW + gx0];
            c.SetPixel(x, y, Mix(Mix(r0[0], r0[1], fx), Mix(r1[0], r1[1], fx), fy));
        }
    }
    for (const StarDot& s : stars) {
        // A star near the seam is drawn once per copy of the repeating picture it touches.
        for (int k = -1; k <= 1; ++k) {
            float y = s.at.y - top + k * kPeriod;
            if (y > -24 && y < kHeight + 24) DrawStar(c, s, {s.at.x, y});
        }
    }
    return ToSprite(c);
}

}  // namespace

Sprite Background(int piece) {
    CheckIndex("Background", piece, 2);
    // The renderer poses each piece once per window size, from its rows as they are read.
    return CachedSprite(
        "background" + std::to_string(piece), [piece] { return BuildPiece(piece); }, {0.5f, 0.5f},
        Pixels::Picture);
}

}  // namespace sv::art
