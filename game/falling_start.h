#pragma once
// The first-frame step that falling objects (enemies, both pickups) share: look up their own
// 2D body; without one log "未添加刚体" and stop; otherwise find the ship and its sprite
// renderer (enabled while the ship is alive).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sv {

class Body2D;
class GameObject;
class SpriteRenderer;

void LookUpBodyAndShip(const Component& self, Ref<Body2D>& rb, Ref<GameObject>& player,
                       Ref<SpriteRenderer>& playerSr);

}  // namespace sv
