#pragma once
// Turns SDL's mouse and touch events into reports of the primary pointer (sv::Input).
// The primary pointer is whichever of the mouse's left button or the first finger went down
// first; the other is ignored until it lifts. Mouse events that SDL synthesises from touches
// are ignored, so a finger never counts twice.

#include <cstdint>

union SDL_Event;

namespace sv {

class PointerEvents {
  public:
    // Window pixels to drawable pixels (above 1 on a high-DPI screen), and the drawable size
    // that normalised finger positions span.
    void SetScale(float windowToDrawableX, float windowToDrawableY);
    void SetDrawableSize(int width, int height);
    // Reports a pointer event to Input; false for events that are not pointer events.
    bool Handle(const SDL_Event& event);
    // Lifts a held pointer (the window lost focus or went to the background).
    void Release();
    bool held() const { return source_ != Source::None; }

  private:
    enum class Source { None, Mouse, Finger };
    float scaleX_ = 1, scaleY_ = 1;
    int drawableW_ = 540, drawableH_ = 960;
    Source source_ = Source::None;
    int64_t finger_ = 0;
};

}  // namespace sv
