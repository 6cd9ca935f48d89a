#pragma once
// One frame of the engine, one line per phase. It knows nothing of drawing: the window loop
// draws after it, and headless runs draw only when a screenshot asks.

namespace sv {

// A window's measured frame times as whole 1/720 s steps, for a recording to hold few `dt` lines.
// The period of every common refresh rate (30, 60, 72, 90, 120, 144, 240 Hz) is a whole number
// of steps, so a steady window keeps one frame time however its measurements stray; what the
// steps leave over is carried, so the game's clock stays within 12 ms of the real one. When the
// carry passes 4 steps the frame time moves one step until the carry is back to nothing (a
// rate off the grid, such as 165 Hz, alternates two frame times every dozen frames or so); a
// frame 8 steps away from the rate (a stall, a new rate), or a carry past 8 steps, is taken at
// once with the carry.
class FrameClock {
  public:
    static constexpr int kStepsPerSecond = 720;
    // The frame time of a frame measured as `seconds`.
    float Next(double seconds);

  private:
    double carry_ = 0;    // real time not yet given to the game, in steps
    long rate_ = -1;      // the steps of a frame at the rate the window runs at; none yet
    int correction_ = 0;  // -1, 0 or 1 step, while the carry is being paid back
};

// Runs one frame that follows `unscaledDt` seconds after the previous one.
void RunFrame(float unscaledDt);

}  // namespace sv
