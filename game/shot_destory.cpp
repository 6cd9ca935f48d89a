/*
 * Limits a normal shot's life from the moment it starts and passes its contacts to ShotHit,
 * supplying its own effects and the normal point values.
 */
#include "game/shot_destory.h"

#include "game/game_count.h"
#include "game/rules.h"
#include "game/shot_hit.h"
#include "platform/core/game_object.h"

namespace sv {

ShotDestory::ShotDestory() {
    ReactTo({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD});
}

void ShotDestory::Start() {
    Destroy(gameObject(), rules::kShotLife);
}

void ShotDestory::OnTriggerEnter2D(Collider2D& other) {
    ShotHit(*this, other, shotEffect, zdEffect, rules::kShotPoints);
}

}  // namespace sv
