/*
 * Spins its object from a running angle read once at Start, so rotation set elsewhere is
 * overwritten on each update.
 */
#include "game/rotate.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace sv {

void Rotate::Start() {
    angle = transform().eulerAngles();
}

void Rotate::Update() {
    angle.y += Time::deltaTime() * 100;
    transform().setEulerAngles(angle);
}

}  // namespace sv
