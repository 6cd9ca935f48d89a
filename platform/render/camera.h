#pragma once
// The orthographic camera and the screen (the window's drawable size in pixels).
// Screen coordinates: pixels, origin at the bottom-left, y up (as pointer input delivers
// them after conversion from window coordinates).

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sv {

// A rectangle of whole screen pixels (origin bottom-left, y up).
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const ScreenRect&) const = default;
};

class Screen {
  public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }

    // The part of the screen that no notch, rounded corner or system bar covers: what must
    // stay visible and tappable. The whole screen unless set, and never more than the screen.
    // SDL 2.26 cannot ask a phone for it, so a platform port (or a test) sets it.
    static ScreenRect safeArea();
    static void SetSafeArea(ScreenRect area);
    static void ClearSafeArea();

  private:
    static inline int width_ = 540;
    static inline int height_ = 960;
};

class Camera final : public Component {
  public:
    // Half the view's height in world units.
    float orthographicSize = 6.4f;
    Color backgroundColor{0.02f, 0.02f, 0.06f, 1};

    // Screen pixels (x right, y up, origin bottom-left; z ignored) to world coordinates, and
    // back. The camera looks along +z from its own position.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // The camera tagged "MainCamera", or the first one; nullptr if the scene has none.
    static Camera* main();

    ~Camera() override;

  private:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sv
