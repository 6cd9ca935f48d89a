/*
 * Narrows SDL's mouse and touch events to one pointer at a time and reports it to Input in
 * drawable pixels. source_ acts as the lock: a press takes it from None, and the matching release
 * or a call to Release gives it back. SetScale and SetDrawableSize have to follow the window,
 * since mouse positions are multiplied by the one and finger positions by the other.
 */
#include "platform/input/pointer_events.h"

#include <SDL.h>

#include "platform/input/input.h"

namespace sv {

void PointerEvents::SetScale(float windowToDrawableX, float windowToDrawableY) {
    scaleX_ = windowToDrawableX;
    scaleY_ = windowToDrawableY;
}

void PointerEvents::SetDrawableSize(int width, int height) {
    drawableW_ = width;
    drawableH_ = height;
}

bool PointerEvents::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            const float x = e.button.x * scaleX_, y = e.button.y * scaleY_;
            if (e.type == SDL_MOUSEBUTTONDOWN && source_ == Source::None) {
                source_ = Source::Mouse;
                Input::PointerDown(x, y);
            } else if (e.type == SDL_MOUSEBUTTONUP && source_ == Source::Mouse) {
                // PointerUp carries no position, so the release point goes first as a move;
                // otherwise the release would land at the last motion reported.
                Input::PointerMove(x, y);
                Input::PointerUp();
                source_ = Source::None;
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // A hovering mouse still moves the pointer; a finger in charge keeps it.
            if (e.motion.which != SDL_TOUCH_MOUSEID && source_ != Source::Finger)
                Input::PointerMove(e.motion.x * scaleX_, e.motion.y * scaleY_);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window: x 0.5 on a 540 pixel wide drawable
            // gives 270.
            const float x = e.tfinger.x * drawableW_, y = e.tfinger.y * drawableH_;
            if (e.type == SDL_FINGERDOWN) {
                if (source_ != Source::None) return true;
                source_ = Source::Finger;
                finger_ = e.tfinger.fingerId;
                Input::PointerDown(x, y);
                return true;
            }
            if (source_ != Source::Finger || e.tfinger.fingerId != finger_) return true;
            Input::PointerMove(x, y);
            if (e.type == SDL_FINGERUP) {
                Input::PointerUp();
                source_ = Source::None;
            }
            return true;
        }
        default:
            return false;
    }
}

void PointerEvents::Release() {
    // After this the finger's or button's own up event finds source_ at None and reports nothing,
    // so one press yields one PointerUp.
    if (source_ == Source::None) return;
    Input::PointerUp();
    source_ = Source::None;
}

}  // namespace sv
