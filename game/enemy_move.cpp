/*
 * Moves an enemy down at a fixed speed and sorts its contacts by tag into two endings. A shot, or
 * the ship while its sprite is enabled, leads to Explode with effect and sound; the catch zone
 * removes the enemy silently and charges the player through the game manager.
 */
#include "game/enemy_move.h"

#include "game/falling_start.h"
#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/rules.h"
#include "platform/core/game_object.h"

namespace sv {

EnemyMove::EnemyMove() {
    ReactTo({GameCount::shot, GameCount::bigshot, GameCount::player, GameCount::cube});
}

void EnemyMove::Start() {
    LookUpBodyAndShip(*this, rb, player, playerSr);
}

void EnemyMove::Update() {
    EnemyMoves();
}

void EnemyMove::EnemyMoves() {
    if (Body2D* body = rb.get()) body->setVelocity(Vec3::Down().xy() * enemySpeed);
}

void EnemyMove::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& o = other.gameObject();
    if (o.CompareTag(GameCount::enemy) || o.CompareTag(GameCount::bigboss) ||
        o.CompareTag(GameCount::bigEnemy))
        return;
    if (o.CompareTag(GameCount::shot) || o.CompareTag(GameCount::bigshot)) {
        Explode();
    } else if (o.CompareTag(GameCount::player)) {
        // Once the ship's sprite is disabled at game over, enemies pass through it.
        if (playerSr && playerSr->enabled()) Explode();
    } else if (o.CompareTag(GameCount::cube)) {
        Destroy(gameObject());
        // HPChange goes before PlayerDestory, which tests the hit points already reduced by this
        // catch.
        GameManager::_instance->HPChange(rules::kCaught);
        GameManager::_instance->PlayerDestory();
    }
}

void EnemyMove::Explode() {
    Transform& t = transform();
    Destroy(Spawn(enemyEffect, t.position(), t.rotation()), rules::kEnemyEffectLife);
    Destroy(gameObject());
    AudioSource::PlayClipAtPoint(enemyDestorAudio, t.position());
}

}  // namespace sv
