/*
 * Keeps the list of enabled canvases and converts between screen pixels and canvas units. OnEnable
 * and OnDisable maintain the list; SortedRoots picks the outermost canvases from it and orders
 * them for drawing. The conversions rest on scaleFactor, which reads the current screen size, so
 * their results hold only until a resize.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace sv {
namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
unsigned long nextSequence = 0;
}  // namespace

float CanvasScaler::ScaleFor(float screenWidth, float screenHeight) const {
    const Vec2 ref = referenceResolution;
    // Written as negations so that NaN is turned away along with zero and negative sizes.
    if (!(ref.x > 0) || !(ref.y > 0) || !(screenWidth > 0) || !(screenHeight > 0)) return 1.0f;
    const float match =
        std::isnan(matchWidthOrHeight) ? 0.0f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending in log space keeps the two extremes symmetric: a screen twice as wide as the
    // reference and half as tall scales by 1 at match 0.5.
    const float logWidth = std::log2(screenWidth / ref.x);
    const float logHeight = std::log2(screenHeight / ref.y);
    // With reference 720x1280, a 1440x1280 screen and match 0.5, the logarithms 1 and 0 blend to
    // 0.5, a scale of about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float CanvasScaler::scaleFactor() const {
    return ScaleFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Canvas::~Canvas() {
    if (registered_) std::erase(Registry(), this);
}

void Canvas::OnEnable() {
    if (!registered_) Registry().push_back(this);
    registered_ = true;
    // Renewed at each enable, so a canvas switched off and on again draws above its equals.
    sequence_ = nextSequence++;
    UI::InstallOverlay();
}

void Canvas::OnDisable() {
    if (registered_) std::erase(Registry(), this);
    registered_ = false;
}

float Canvas::scaleFactor() const {
    const auto* scaler = GetComponent<CanvasScaler>();
    const float s = scaler ? scaler->scaleFactor() : 1.0f;
    // Keeps the divisions in rect and ScreenToCanvas away from zero.
    return s > 0 ? s : 1.0f;
}

UIRect Canvas::rect() const {
    const float s = scaleFactor();
    return {0, 0, static_cast<float>(Screen::width()) / s,
            static_cast<float>(Screen::height()) / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    return screen * (1.0f / scaleFactor());
}

Canvas::DrawMapping Canvas::drawMapping() const {
    return {scaleFactor(), static_cast<float>(Screen::height())};
}

const std::vector<Canvas*>& Canvas::enabledCanvases() {
    return Registry();
}

Canvas* Canvas::RootOf(const GameObject& go) {
    Canvas* root = nullptr;
    // Climbs to the top without stopping at the first canvas, so the outermost wins.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::SortedRoots(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry())
        if (RootOf(c->gameObject()) == c) out.push_back(c);
    // The sequence breaks ties, so the sort needs no stable (allocating) variant.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->sequence_ < b->sequence_;
    });
}

}  // namespace sv
