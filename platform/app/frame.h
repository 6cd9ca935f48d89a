#pragma once
// One frame of the engine, one line per phase. It knows nothing of drawing: the window loop
// draws after it, and headless runs draw only when a screenshot asks.

namespace sv {

// A window's measured frame times as whole 1/720 s. The period of every common refresh rate
// (30, 60, 72, 90, 120, 144, 240 Hz) is a whole number of them, so a steady window runs its
// frames at one frame time, which a recording then writes once instead of every frame. What
// rounding leaves over is carried to the next frame, so the game's clock keeps up with the
// real one, and a frame keeps the time of the one before while the carry stays within one
// step, so the jitter of a measured frame does not show.
class FrameClock {
  public:
    static constexpr int kStepsPerSecond = 720;
    // The frame time of a frame measured as `seconds`.
    float Next(double seconds);

  private:
    double carry_ = 0;  // in steps
    long last_ = -1;    // steps of the frame before; none yet
};

// Runs one frame that follows `unscaledDt` seconds after the previous one.
void RunFrame(float unscaledDt);

}  // namespace sv
