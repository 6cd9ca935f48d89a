#include "platform/ui/navigation.h"

#include <algorithm>
#include <cmath>

namespace sv::ui_nav {
namespace {

Vec2 Centre(const UIRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The gap between [a0, a1] and [b0, b1]; 0 where they overlap.
float Gap(float a0, float a1, float b0, float b1) {
    return std::max({0.0f, b0 - a1, a0 - b1});
}

}  // namespace

int Neighbour(std::span<const UIRect> rects, int from, Direction dir) {
    if (from < 0 || from >= static_cast<int>(rects.size())) return -1;
    const UIRect& a = rects[from];
    const Vec2 ca = Centre(a);
    const bool vertical = dir == Direction::Up || dir == Direction::Down;
    const float sign = (dir == Direction::Up || dir == Direction::Right) ? 1.0f : -1.0f;
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
        if (i == from) continue;
        const UIRect& b = rects[i];
        const Vec2 cb = Centre(b);
        const float along = sign * (vertical ? cb.y - ca.y : cb.x - ca.x);
        // Half a pixel: a widget level with this one is beside it, not beyond it.
        if (!(along > 0.5f)) continue;
        // The way to go: from this widget's edge to the other's, and how far it lies aside.
        const float gap = vertical ? Gap(a.y, a.y + a.height, b.y, b.y + b.height)
                                   : Gap(a.x, a.x + a.width, b.x, b.x + b.width);
        const float miss = vertical ? Gap(a.x, a.x + a.width, b.x, b.x + b.width)
                                    : Gap(a.y, a.y + a.height, b.y, b.y + b.height);
        const float aside = std::abs(vertical ? cb.x - ca.x : cb.y - ca.y);
        // Beside the way, it must lie more that way than aside: Left from a wide button at
        // the foot is not up to the row above it.
        if (miss > 0 && aside > along) continue;
        const float score = gap + 2 * miss + 0.5f * aside;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

int Cycle(int count, int from, int step) {
    if (count <= 0) return -1;
    if (from < 0 || from >= count) return step >= 0 ? 0 : count - 1;
    return ((from + (step >= 0 ? 1 : -1)) % count + count) % count;
}

}  // namespace sv::ui_nav
