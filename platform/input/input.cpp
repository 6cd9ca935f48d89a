#include "platform/input/input.h"

#include "platform/render/camera.h"

namespace sv {

namespace {
Vec2 FromWindow(float x, float y) {
    return {x, static_cast<float>(Screen::height()) - y};
}
}  // namespace

void Input::PointerDown(float windowX, float windowY) {
    pendingPosition_ = FromWindow(windowX, windowY);
    if (pendingHeld_) return;
    // Two presses within one frame make one, which starts where the first did.
    if (!pendingDown_) pendingDownAt_ = pendingPosition_;
    pendingDown_ = pendingHeld_ = true;
    pendingTap_ = false;
}

void Input::PointerMove(float windowX, float windowY) {
    pendingPosition_ = FromWindow(windowX, windowY);
}

void Input::PointerUp() {
    if (!pendingHeld_) return;
    (pendingDown_ ? pendingTap_ : pendingRelease_) = true;
    pendingHeld_ = false;
}

// One step of the press in progress, to whoever it belongs to.
void Input::Deliver(PointerPhase phase, Vec2 at) {
    if (owner_ == Owner::Game) {
        down_ = down_ || phase == PointerPhase::Down;
        held_ = held_ || phase != PointerPhase::Up;
        up_ = up_ || phase == PointerPhase::Up;
    } else if (owner_ == Owner::Capture && capture_) {
        capture_->OnPointer(phase, at);
    }
}

void Input::BeginFrame() {
    const Vec2 at = pendingPosition_;
    const bool covers = capture_ && capture_->Covers();
    down_ = held_ = up_ = false;
    bool taken = false;

    // The press held at the last frame ends, goes on, or is taken from the game.
    if (owner_ != Owner::None) {
        if (pendingRelease_) {
            Deliver(PointerPhase::Up, at);
            owner_ = Owner::None;
        } else if (owner_ == Owner::Game && covers) {
            up_ = taken = true;
            owner_ = Owner::Nobody;
        } else {
            Deliver(PointerPhase::Held, at);
        }
    }
    // A press that began since: the overlay's if it starts where the overlay claims.
    if (pendingDown_) {
        owner_ = capture_ && capture_->Claims(pendingDownAt_) ? Owner::Capture : Owner::Game;
        Deliver(PointerPhase::Down, pendingDownAt_);
        if (pendingTap_) {
            Deliver(PointerPhase::Up, at);
            owner_ = Owner::None;
        }
    }
    pendingDown_ = pendingTap_ = pendingRelease_ = false;

    const bool gameSees = down_ || held_ || (up_ && !taken) || (owner_ == Owner::None && !covers);
    position_ = gameSees ? at : kAway;
}

void Input::SetCapture(PointerCapture* capture) {
    if (capture == capture_) return;
    if (owner_ == Owner::Capture) owner_ = Owner::Nobody;
    capture_ = capture;
}

void Input::Reset() {
    down_ = held_ = up_ = false;
    pendingDown_ = pendingTap_ = pendingRelease_ = pendingHeld_ = false;
    position_ = pendingPosition_ = pendingDownAt_ = {};
    owner_ = Owner::None;
}

}  // namespace sv
