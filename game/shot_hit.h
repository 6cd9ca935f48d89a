#pragma once
// The contact rule shared by the player's two projectiles; only the points differ.

#include "game/rules.h"
#include "platform/core/scene.h"

namespace sv {

class Behaviour;
class Collider2D;

// The shot's side of a contact with `other`.
void ShotHit(Behaviour& shot, Collider2D& other, const Template& shotEffect,
             const Template& zdEffect, rules::ShotPoints points);

}  // namespace sv
