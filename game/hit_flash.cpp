#include "game/hit_flash.h"

#include "game/game_count.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace sv {

HitFlash::HitFlash() {
    // The boss's own rules react to these too, so no contact is made that was not already.
    ReactTo({GameCount::shot, GameCount::bigshot});
}

void HitFlash::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& o = other.gameObject();
    if (!o.CompareTag(GameCount::shot) && !o.CompareTag(GameCount::bigshot)) return;
    left_ = flashTime;
    if (sprite) sprite->color = {1.0f, 0.45f, 0.45f, sprite->color.a};
}

void HitFlash::Update() {
    if (left_ <= 0) return;
    left_ -= Time::deltaTime();
    if (left_ <= 0 && sprite) sprite->color = {1, 1, 1, sprite->color.a};
}

}  // namespace sv
