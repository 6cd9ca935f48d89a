/*
 * Settles an enemy bullet's contact with the ship and ends the bullet. The hit points are taken
 * before PlayerDestory is called, so that the death check works with the reduced value.
 */
#include "game/zd_move.h"

#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/rules.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace sv {

ZDMove::ZDMove() {
    ReactTo({GameCount::player});
}

void ZDMove::OnTriggerEnter2D(Collider2D& other) {
    if (!other.gameObject().CompareTag(GameCount::player)) return;
    GameManager::_instance->HPChange(rules::kBulletHit);
    Destroy(gameObject());
    Transform& t = transform();
    Destroy(Spawn(zdEffect, t.position(), t.rotation()), rules::kBulletHitEffectLife);
    GameManager::_instance->PlayerDestory();
}

}  // namespace sv
