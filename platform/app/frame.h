#pragma once
// One frame of the engine, one line per phase.

namespace sv {

// Optional phases owned by subsystems that register themselves (physics, tweens, input,
// rendering). Each is empty until its subsystem sets it.
struct FramePhases {
    static inline void (*readInput)() = nullptr;
    static inline void (*stepPhysics)(float scaledDt) = nullptr;
    static inline void (*advanceTweens)(float scaledDt) = nullptr;
    static inline void (*render)() = nullptr;
};

// Runs one frame that follows `unscaledDt` seconds after the previous one.
void RunFrame(float unscaledDt);

}  // namespace sv
