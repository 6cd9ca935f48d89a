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
    if (!pendingHeld_) pendingDown_ = true;
    pendingHeld_ = true;
}

void Input::PointerMove(float windowX, float windowY) {
    pendingPosition_ = FromWindow(windowX, windowY);
}

void Input::PointerUp() {
    if (pendingHeld_) pendingUp_ = true;
    pendingHeld_ = false;
}

void Input::BeginFrame() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // A press and release within one frame still counts as held for that frame.
    held_ = pendingHeld_ || pendingDown_;
    position_ = pendingPosition_;
    pendingDown_ = pendingUp_ = false;
}

void Input::Reset() {
    down_ = held_ = up_ = pendingDown_ = pendingUp_ = pendingHeld_ = false;
    position_ = pendingPosition_ = {};
}

}  // namespace sv
