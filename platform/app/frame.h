#pragma once
// One frame of the engine, one line per phase.

namespace sv {

// The render phase is set by the renderer while it has a target (a window, or an off-screen
// frame for a screenshot); headless frames without one draw nothing.
struct FramePhases {
    static inline void (*render)() = nullptr;
};

// Runs one frame that follows `unscaledDt` seconds after the previous one.
void RunFrame(float unscaledDt);

}  // namespace sv
