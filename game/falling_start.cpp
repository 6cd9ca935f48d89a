/*
 * Fills the caller's three references in one go for a Start method, so that falling objects need
 * no lookups in later frames.
 */
#include "game/falling_start.h"

#include "game/game_count.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv {

void LookUpBodyAndShip(const Component& self, Ref<Body2D>& rb, Ref<GameObject>& player,
                       Ref<SpriteRenderer>& playerSr) {
    rb = self.GetComponent<Body2D>();
    // Stopping here leaves player and playerSr as the caller had them.
    if (!rb) {
        Log::Info("未添加刚体");
        return;
    }
    player = GameObject::FindWithTag(GameCount::player);
    if (player) playerSr = player->GetComponent<SpriteRenderer>();
}

}  // namespace sv
