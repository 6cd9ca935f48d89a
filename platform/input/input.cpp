#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"

namespace sv {

namespace {
bool Has(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The steering keys and d-pad buttons, by the direction they push.
struct Push {
    std::string_view key1, key2, padButton;
    Vec2 direction;
};
constexpr Push kPushes[] = {
    {"Left", "A", "dpleft", {-1, 0}},
    {"Right", "D", "dpright", {1, 0}},
    {"Up", "W", "dpup", {0, 1}},
    {"Down", "S", "dpdown", {0, -1}},
};
}  // namespace

void Input::Buttons::Press(std::string_view name) {
    if (Has(pendingHeld, name)) return;  // already down: no second press without a release
    pendingHeld.emplace_back(name);
    if (!Has(pendingDown, name)) pendingDown.emplace_back(name);
}

void Input::Buttons::Release(std::string_view name) {
    std::erase(pendingHeld, name);
}

// A press and release within one frame still shows as held in that frame, as the pointer's
// tap does, so that no press is lost between frames.
void Input::Buttons::BeginFrame(bool withheld) {
    held.clear();
    down.clear();
    if (!withheld) {
        held = pendingHeld;
        for (const std::string& n : pendingDown)
            if (!Has(held, n)) held.push_back(n);
        down = pendingDown;
    }
    pendingDown.clear();
}

void Input::Buttons::Clear() {
    pendingHeld.clear();
    pendingDown.clear();
    held.clear();
    down.clear();
}

void Input::KeyDown(std::string_view name) {
    Notify(InputReport::Kind::KeyDown, {}, name);
    keys_.Press(name);
}
void Input::KeyUp(std::string_view name) {
    Notify(InputReport::Kind::KeyUp, {}, name);
    keys_.Release(name);
}
void Input::PadButtonDown(std::string_view name) {
    Notify(InputReport::Kind::PadButtonDown, {}, name);
    pad_.Press(name);
}
void Input::PadButtonUp(std::string_view name) {
    Notify(InputReport::Kind::PadButtonUp, {}, name);
    pad_.Release(name);
}
void Input::PadStick(float x, float y) {
    Notify(InputReport::Kind::PadStick, {x, y});
    pendingStick_ = {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
}

void Input::FocusLost() {
    Notify(InputReport::Kind::FocusLost);
    Release();
    keys_.ReleaseAll();
    pad_.ReleaseAll();
    pendingStick_ = {};
    pendingFocusLost_ = true;
    hasFocus_ = false;
}

void Input::FocusGained() {
    Notify(InputReport::Kind::FocusGained);
    hasFocus_ = true;
}

bool Input::GetKey(std::string_view name) {
    return Has(keys_.held, name);
}
bool Input::GetKeyDown(std::string_view name) {
    return Has(keys_.down, name);
}
bool Input::GetPadButton(std::string_view name) {
    return Has(pad_.held, name);
}
bool Input::GetPadButtonDown(std::string_view name) {
    return Has(pad_.down, name);
}

Vec2 Input::SteeringAxis(float deadZone) {
    Vec2 digital;
    for (const Push& p : kPushes)
        if (GetKey(p.key1) || GetKey(p.key2) || GetPadButton(p.padButton))
            digital = digital + p.direction;
    if (const float len = digital.Length(); len > 1) digital = digital * (1 / len);

    // The stick's y is down; past the dead zone its travel is rescaled to start from 0.
    const Vec2 stick{stick_.x, -stick_.y};
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    const float travel = stick.Length();
    Vec2 analog;
    if (travel > dz) analog = stick * (std::min(1.0f, (travel - dz) / (1 - dz)) / travel);

    Vec2 axis = digital + analog;
    if (const float len = axis.Length(); len > 1) axis = axis * (1 / len);
    if (GetKey("Left Shift") || GetKey("Right Shift")) axis = axis * 0.5f;
    return axis;
}

bool Input::GetBackDown() {
    return GetKeyDown("Escape") || GetKeyDown("AC Back") || GetPadButtonDown("b") ||
           GetPadButtonDown("back");
}

bool Input::GetSubmitDown() {
    return GetPadButtonDown("a") || GetKeyDown("Return") || GetKeyDown("Keypad Enter") ||
           GetKeyDown("Space");
}

Input::NavStep Input::GetNavigateDown() {
    struct Step {
        std::string_view key, padButton;
        NavStep step;
    };
    static constexpr Step kSteps[] = {
        {"Up", "dpup", NavStep::Up},
        {"Down", "dpdown", NavStep::Down},
        {"Left", "dpleft", NavStep::Left},
        {"Right", "dpright", NavStep::Right},
    };
    for (const Step& s : kSteps)
        if (GetKeyDown(s.key) || GetPadButtonDown(s.padButton)) return s.step;
    if (GetKeyDown("Tab"))
        return GetKey("Left Shift") || GetKey("Right Shift") ? NavStep::Previous : NavStep::Next;
    return NavStep::None;
}

void Input::PointerDown(float windowX, float windowY) {
    Notify(InputReport::Kind::PointerDown, {windowX, windowY});
    pendingPosition_ = {windowX, windowY};
    pendingLeft_ = false;
    if (pendingHeld_) return;
    // Two presses within one frame make one, which starts where the first did.
    if (!pendingDown_) pendingDownAt_ = pendingPosition_;
    pendingDown_ = pendingHeld_ = true;
    pendingTap_ = false;
}

void Input::PointerMove(float windowX, float windowY) {
    Notify(InputReport::Kind::PointerMove, {windowX, windowY});
    pendingPosition_ = {windowX, windowY};
    pendingLeft_ = false;
}

void Input::PointerLeft() {
    pendingLeft_ = true;
}

void Input::PointerUp() {
    Notify(InputReport::Kind::PointerUp);
    Release();
}

void Input::Release() {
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
    // Window pixels become screen pixels here, by the view as this frame lays it out, so a
    // resize among the reports of one frame maps them all alike.
    const Vec2 at = Screen::FromWindow(pendingPosition_);
    const Vec2 downAt = Screen::FromWindow(pendingDownAt_);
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
        owner_ = capture_ && capture_->Claims(downAt) ? Owner::Capture : Owner::Game;
        Deliver(PointerPhase::Down, downAt);
        if (pendingTap_) {
            Deliver(PointerPhase::Up, at);
            owner_ = Owner::None;
        }
    }
    pendingDown_ = pendingTap_ = pendingRelease_ = false;

    // A pointer that left still shows where it was released, for that release's click.
    const bool over = !pendingLeft_ || owner_ != Owner::None || up_;
    const bool gameSees = down_ || held_ || (up_ && !taken) || (owner_ == Owner::None && !covers);
    position_ = gameSees && over ? at : kAway;

    keys_.BeginFrame(covers);
    pad_.BeginFrame(covers);
    stick_ = covers ? Vec2{} : pendingStick_;
    focusLost_ = pendingFocusLost_;
    pendingFocusLost_ = false;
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
    pendingLeft_ = false;
    owner_ = Owner::None;
    keys_.Clear();
    pad_.Clear();
    pendingStick_ = stick_ = {};
    pendingFocusLost_ = focusLost_ = false;
    hasFocus_ = true;
}

}  // namespace sv
