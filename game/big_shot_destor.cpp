/*
 * Schedules the shot's removal as soon as it starts, so a miss cannot linger, and leaves each
 * contact to ShotHit with the big shot's own effects and points.
 */
#include "game/big_shot_destor.h"

#include "game/game_count.h"
#include "game/rules.h"
#include "game/shot_hit.h"
#include "platform/core/game_object.h"

namespace sv {

BigShotDestor::BigShotDestor() {
    ReactTo({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD});
}

void BigShotDestor::Start() {
    Destroy(gameObject(), rules::kShotLife);
}

void BigShotDestor::OnTriggerEnter2D(Collider2D& other) {
    ShotHit(*this, other, shotEffect, zdEffect, rules::kBigShotPoints);
}

}  // namespace sv
