#pragma once
// The orthographic camera and the screen.
//
// The screen is the game's view: where the world and the UI are drawn and the pointer is read.
// It is the window (its drawable size in pixels) letterboxed to the shape the game was designed
// for, centred, with bars outside it; without a design size it is the whole window. Screen
// coordinates: pixels of the view, origin at its bottom-left, y up (as pointer input delivers
// them after conversion from window coordinates). Only the window backend, the renderer's
// target and pointer input see the window around it.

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
    // The view's size in pixels.
    static int width() { return view_.width; }
    static int height() { return view_.height; }

    // Larger than any screen, and what the renderer can still make a frame of.
    static constexpr int kMaxSide = 16384;
    // The window's drawable size in pixels, bars included; the view follows it. A side longer
    // than kMaxSide counts as kMaxSide (the view's bars then leave the rest of a window dark).
    static void SetSize(int windowWidth, int windowHeight);
    static int windowWidth() { return windowWidth_; }
    static int windowHeight() { return windowHeight_; }
    // The shape the game is laid out for (e.g. 720 x 1280): the view is the largest rectangle
    // of that shape centred in the window. 0 x 0 (the default): the view is the whole window.
    static void SetDesignSize(int width, int height);
    // The view inside the window, in window pixels with the origin at the window's
    // bottom-left.
    static ScreenRect view() { return view_; }
    // Counts the changes of the view's size, so that fits made for one size can tell when to
    // be made again.
    static unsigned long sizeChanges() { return sizeChanges_; }

    // Window pixels (origin top-left, y down) to screen pixels, and back. Points in the bars
    // map outside 0..width / 0..height.
    static Vec2 FromWindow(Vec2 window);
    static Vec2 ToWindow(Vec2 screen);

    // The part of the screen that no notch, rounded corner or system bar covers: what must
    // stay visible and tappable. Set in window pixels (origin bottom-left), as a platform
    // reports its insets; read in screen pixels, clipped to the view. The whole screen unless
    // set. SDL 2.26 cannot ask a phone for it, so a platform port (or a test) sets it.
    static ScreenRect safeArea();
    static void SetSafeArea(ScreenRect windowArea);
    static void ClearSafeArea();

  private:
    static void Fit();
    static inline int windowWidth_ = 540, windowHeight_ = 960;
    static inline int designWidth_ = 0, designHeight_ = 0;
    static inline ScreenRect view_{0, 0, 540, 960};
    static inline unsigned long sizeChanges_ = 0;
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
