#pragma once
// The primary pointer: the mouse's left button or the first finger on a touch screen.
// Positions are screen pixels with the origin at the bottom-left (y up), the convention of
// Camera::ScreenToWorldPoint; scripts and SDL deliver window pixels (origin top-left, in the
// drawable's pixels on a high-DPI screen), which PointerDown/PointerMove convert.
// PointerEvents (pointer_events.h) turns SDL's mouse and touch events into these reports.

#include "platform/core/math.h"

namespace sv {

class Input {
  public:
    // Went down during this frame.
    static bool GetPointerDown() { return down_; }
    // Held (also in the frame in which it went down).
    static bool GetPointer() { return held_; }
    // Released during this frame.
    static bool GetPointerUp() { return up_; }
    static Vec2 pointerPosition() { return position_; }

    // Sources of input (SDL events, the script runner, the autoplay bot) report here, in window
    // pixels with the origin at the top-left.
    static void PointerDown(float windowX, float windowY);
    static void PointerMove(float windowX, float windowY);
    static void PointerUp();
    // Frame phase: turns the reports since the last frame into this frame's state.
    static void BeginFrame();
    static void Reset();

  private:
    static inline bool down_ = false, held_ = false, up_ = false;
    static inline bool pendingDown_ = false, pendingUp_ = false, pendingHeld_ = false;
    static inline Vec2 position_{}, pendingPosition_{};
};

}  // namespace sv
