/*
 * Keeps the process-wide list of enabled sprite renderers, which the enable and disable hooks and
 * the destructor maintain so that no dangling pointer stays in it, and works out a sprite's world
 * box.
 */
#include "platform/render/sprite.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace sv {
namespace {
std::vector<SpriteRenderer*>& Registry() {
    // Built on first use, so it is ready whatever the order of static initialisation.
    static std::vector<SpriteRenderer*> all;
    return all;
}
}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::enabledRenderers() {
    return Registry();
}

void SpriteRenderer::OnEnable() {
    if (registered_) return;
    Registry().push_back(this);
    registered_ = true;
}

void SpriteRenderer::OnDisable() {
    if (!registered_) return;
    // Erasing in place keeps the others in the order they were enabled.
    std::erase(Registry(), this);
    registered_ = false;
}

// Also covers an owner torn down without its disable hooks (a half-built template).
SpriteRenderer::~SpriteRenderer() {
    OnDisable();
}

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    Vec2 size = sprite.worldSize();
    Vec2 pivot = sprite.pivot;
    // A 2 x 1 sprite with pivot (0.5, 0) gives left -1, right 1, bottom 0, top 1.
    float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
    float bottom = -pivot.y * size.y, top = (1 - pivot.y) * size.y;
    Vec3 corners[4] = {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}};
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (Vec3 c : corners) {
        Vec3 w = t.TransformPoint(c);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace sv
