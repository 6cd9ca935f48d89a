#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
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

void Screen::SetSize(int windowWidth, int windowHeight) {
    windowWidth_ = std::min(windowWidth, kMaxSide);
    windowHeight_ = std::min(windowHeight, kMaxSide);
    Fit();
}

void Screen::SetDesignSize(int width, int height) {
    designWidth_ = width > 0 && height > 0 ? width : 0;
    designHeight_ = width > 0 && height > 0 ? height : 0;
    Fit();
}

// The largest rectangle of the design's shape, rounded to whole pixels and centred (an odd
// spare pixel goes to the right or top bar).
void Screen::Fit() {
    ScreenRect v{0, 0, windowWidth_, windowHeight_};
    if (designWidth_ > 0 && windowWidth_ > 0 && windowHeight_ > 0) {
        const long wide = static_cast<long>(windowWidth_) * designHeight_;
        const long tall = static_cast<long>(windowHeight_) * designWidth_;
        if (wide > tall) {  // wider than the design: bars left and right
            v.width = std::max(
                1, static_cast<int>(std::lround(static_cast<double>(tall) / designHeight_)));
        } else if (wide < tall) {  // taller: bars above and below
            v.height = std::max(
                1, static_cast<int>(std::lround(static_cast<double>(wide) / designWidth_)));
        }
        v.x = (windowWidth_ - v.width) / 2;
        v.y = (windowHeight_ - v.height) / 2;
    }
    if (v.width != view_.width || v.height != view_.height) ++sizeChanges_;
    view_ = v;
}

Vec2 Screen::FromWindow(Vec2 w) {
    return {w.x - static_cast<float>(view_.x), static_cast<float>(windowHeight_ - view_.y) - w.y};
}

Vec2 Screen::ToWindow(Vec2 s) {
    return {s.x + static_cast<float>(view_.x), static_cast<float>(windowHeight_ - view_.y) - s.y};
}

ScreenRect Screen::safeArea() {
    const ScreenRect whole{0, 0, view_.width, view_.height};
    const auto& set = SafeArea();
    if (!set) return whole;
    // Into the view, clipped to it: a size change (a resize, a turned phone) or the bars may
    // leave part of it outside.
    const int left = set->x - view_.x, bottom = set->y - view_.y;
    const int x0 = std::clamp(left, 0, view_.width);
    const int x1 = std::clamp(left + set->width, 0, view_.width);
    const int y0 = std::clamp(bottom, 0, view_.height);
    const int y1 = std::clamp(bottom + set->height, 0, view_.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Screen::SetSafeArea(ScreenRect windowArea) {
    SafeArea() = windowArea;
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
