#pragma once
// Frame time. `deltaTime` is the last frame's time scaled by `timeScale`; at time scale 0
// movement, physics and waits stand still while per-frame steps still run.

namespace sv {

namespace detail {
struct TimeState {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    double time = 0, unscaledTime = 0;
    long frameCount = 0;
    int targetFrameRate = -1;
};
}  // namespace detail

class Time {
  public:
    static float deltaTime() { return s_.deltaTime; }
    static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static float timeScale() { return s_.timeScale; }
    static void setTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
    static double time() { return s_.time; }
    static double unscaledTime() { return s_.unscaledTime; }
    // Number of the frame being run; the first frame is 1.
    static long frameCount() { return s_.frameCount; }
    // Frames per second that a windowed run paces itself to; -1 means as fast as vsync allows.
    static int targetFrameRate() { return s_.targetFrameRate; }
    static void setTargetFrameRate(int fps) { s_.targetFrameRate = fps; }
    static constexpr float fixedDeltaTime = 1.0f / 60.0f;
    // A frame longer than this (a stall, a debugger) counts as this long.
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;

    // Runtime only: start the next frame with `unscaledDt` seconds since the previous one.
    static void BeginFrame(float unscaledDt);
    static void Reset();

  private:
    static inline detail::TimeState s_{};
};

inline void Time::BeginFrame(float unscaledDt) {
    if (unscaledDt > maximumDeltaTime) unscaledDt = maximumDeltaTime;
    if (unscaledDt < 0) unscaledDt = 0;
    s_.unscaledDeltaTime = unscaledDt;
    s_.deltaTime = unscaledDt * s_.timeScale;
    s_.unscaledTime += unscaledDt;
    s_.time += s_.deltaTime;
    ++s_.frameCount;
}

inline void Time::Reset() {
    s_ = detail::TimeState{};
}

}  // namespace sv
