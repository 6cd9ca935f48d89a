#include "game/shot_destory.h"

#include "game/game_count.h"
#include "game/shot_hit.h"
#include "platform/core/game_object.h"

namespace sv {

ShotDestory::ShotDestory() {
    ReactTo({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD});
}

void ShotDestory::Start() {
    Destroy(gameObject(), 5.0f);
}

void ShotDestory::OnTriggerEnter2D(Collider2D& other) {
    ShotHit(*this, other, shotEffect, zdEffect, {.enemy = 2, .bigEnemy = 3, .zd = 1});
}

}  // namespace sv
