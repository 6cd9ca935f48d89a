#pragma once
// The root of a UI tree, drawn as a screen-space overlay above the world, and its scaler.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace sv {

class GameObject;

// Maps the reference resolution to the screen: the scale factor turns reference pixels into
// screen pixels.
class CanvasScaler final : public Component {
  public:
    Vec2 referenceResolution{720, 1280};
    // 0: scale by width, 1: scale by height; values between blend the two logarithmically, so
    // that 0.5 on a screen twice as wide and equally tall gives the geometric mean.
    float matchWidthOrHeight = 0;
    // Reference pixels to screen pixels for the current screen size.
    float scaleFactor() const;
    // The same for a given screen size.
    float ScaleFor(float screenWidth, float screenHeight) const;
};

class Canvas final : public Component {
  public:
    ~Canvas() override;
    // Higher draws above lower and receives the pointer first.
    int sortingOrder = 0;

    // The scaler's factor, 1 without a CanvasScaler on this object.
    float scaleFactor() const;
    // The whole screen in canvas space.
    UIRect rect() const;
    // A screen point (pixels, origin bottom-left) in canvas space, and a canvas point in
    // screen pixels with the origin top-left (how the draw list takes them).
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToDrawPoint(Vec2 canvasPoint) const { return drawMapping()(canvasPoint); }
    // CanvasToDrawPoint for many points at the screen's present size: the scale is found once
    // (a look-up of the scaler and two logarithms), not for every vertex.
    struct DrawMapping {
        float scale, screenHeight;
        Vec2 operator()(Vec2 p) const { return {p.x * scale, screenHeight - p.y * scale}; }
    };
    DrawMapping drawMapping() const;

    // Canvases on active objects, enabled, in the order they were enabled.
    static const std::vector<Canvas*>& enabledCanvases();
    // The outermost canvas among `go` and its ancestors; nullptr outside any canvas.
    static Canvas* RootOf(const GameObject& go);
    // Ordered by (sortingOrder, enable order): the last draws on top.
    static void SortedRoots(std::vector<Canvas*>& out);

  private:
    void OnEnable() override;
    void OnDisable() override;
    bool registered_ = false;
    unsigned long sequence_ = 0;
};

}  // namespace sv
