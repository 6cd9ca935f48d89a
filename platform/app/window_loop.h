#pragma once
// The windowed side of the main loop: pumps events, paces frames, presents, and holds the
// game still (no frames, audio paused) while the window is minimised or in the background.

#include <memory>

namespace sv {

class WindowLoop {
  public:
    virtual ~WindowLoop() = default;
    // Opens the window, renderer and audio device; nullptr when no window can be opened.
    static std::unique_ptr<WindowLoop> Create();
    // Pumps events (waiting while suspended). False once the window has been closed.
    virtual bool BeginFrame() = 0;
    // Seconds since the previous frame, excluding time spent suspended.
    virtual float FrameTime() = 0;
    // Presents the frame and paces to the target frame rate.
    virtual void EndFrame() = 0;
};

}  // namespace sv
