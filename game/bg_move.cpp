/*
 * Scrolls two pieces down together and lifts each back to the top once it has passed the bottom,
 * while a timer raises the shared speed.
 */
#include "game/bg_move.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace sv {

namespace {
constexpr float kBottomY = -14.5f;
constexpr float kTopY = 23.4f;

void Wrap(GameObject& piece) {
    // A piece at -14.6 goes to exactly 23.4, with x and z set to 0.
    if (piece.transform().position().y <= kBottomY) piece.transform().setPosition({0, kTopY, 0});
}
}  // namespace

void BgMove::Awake() {
    _instance = this;
}

void BgMove::Update() {
    float dt = Time::deltaTime();
    bgTimer += dt;
    if (bgTimer > bgTimed) {
        bgTimer = 0;
        moveSpeed += 0.1f;
    }
    if (!isRun) return;
    Vec3 step = Vec3::Down() * dt * moveSpeed;
    bg1Pref->transform().Translate(step, Space::Self);
    bg2Pref->transform().Translate(step, Space::Self);
    Wrap(*bg1Pref);
    Wrap(*bg2Pref);
}

}  // namespace sv
