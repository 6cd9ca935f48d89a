#pragma once
// One frame of the engine, one line per phase. It knows nothing of drawing: the window loop
// draws after it, and headless runs draw only when a screenshot asks.

namespace sv {

// Runs one frame that follows `unscaledDt` seconds after the previous one.
void RunFrame(float unscaledDt);

}  // namespace sv
