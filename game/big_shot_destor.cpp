#include "game/big_shot_destor.h"

#include "game/game_count.h"
#include "game/shot_hit.h"
#include "platform/core/game_object.h"

namespace sv {

BigShotDestor::BigShotDestor() {
    ReactTo({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD});
}

void BigShotDestor::Start() {
    Destroy(gameObject(), 5.0f);
}

void BigShotDestor::OnTriggerEnter2D(Collider2D& other) {
    ShotHit(*this, other, shotEffect, zdEffect, {.enemy = 4, .bigEnemy = 5, .zd = 3});
}

}  // namespace sv
