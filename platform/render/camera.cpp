#include "platform/render/camera.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/game_object.h"

namespace sv {
namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cams;
    return cams;
}
std::optional<ScreenRect>& SafeArea() {
    static std::optional<ScreenRect> area;
    return area;
}
}  // namespace

ScreenRect Screen::safeArea() {
    const ScreenRect whole{0, 0, width_, height_};
    const auto& set = SafeArea();
    if (!set) return whole;
    // Clipped to the screen: a size change (a resize, a turned phone) may leave it outside.
    const int x0 = std::clamp(set->x, 0, width_), x1 = std::clamp(set->x + set->width, 0, width_);
    const int y0 = std::clamp(set->y, 0, height_),
              y1 = std::clamp(set->y + set->height, 0, height_);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Screen::SetSafeArea(ScreenRect area) {
    SafeArea() = area;
}

void Screen::ClearSafeArea() {
    SafeArea().reset();
}

void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}
// Never leave a dangling camera behind, even for an owner torn down without its disable hooks.
Camera::~Camera() {
    std::erase(Cameras(), this);
}

Camera* Camera::main() {
    auto& cams = Cameras();
    for (Camera* c : cams)
        if (c->CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    float unitsPerPixel = (2.0f * orthographicSize) / h;
    Vec3 c = transform().position();
    return {c.x + (screen.x - w * 0.5f) * unitsPerPixel,
            c.y + (screen.y - h * 0.5f) * unitsPerPixel, c.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    float pixelsPerUnit = h / (2.0f * orthographicSize);
    Vec3 c = transform().position();
    return {(world.x - c.x) * pixelsPerUnit + w * 0.5f, (world.y - c.y) * pixelsPerUnit + h * 0.5f,
            world.z - c.z};
}

}  // namespace sv
