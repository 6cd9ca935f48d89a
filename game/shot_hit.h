#pragma once
// The contact rule shared by the player's two projectiles; only the points differ.

#include "platform/core/scene.h"

namespace sv {

class Behaviour;
class Collider2D;

struct ShotPoints {
    int enemy, bigEnemy, zd;
};

// The shot's side of a contact with `other`.
void ShotHit(Behaviour& shot, Collider2D& other, const Template& shotEffect,
             const Template& zdEffect, ShotPoints points);

}  // namespace sv
