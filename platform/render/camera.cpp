#include "platform/render/camera.h"

#include <vector>

#include "platform/core/game_object.h"

namespace sv {
namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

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
