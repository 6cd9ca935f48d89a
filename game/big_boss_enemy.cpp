/*
 * Steers an escort by adding a force toward the ship every frame, and ends it on contact with a
 * shot, the catch zone or the shown ship. Start looks up the ship and the body once; without
 * either, Update applies no force. Contacts that concern the ship go on to the game manager, which
 * decides whether the game is over.
 */
#include "game/big_boss_enemy.h"

#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/rules.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace sv {

BigBossEnemy::BigBossEnemy() {
    ReactTo({GameCount::shot, GameCount::cube, GameCount::player});
}

void BigBossEnemy::Start() {
    GameObject* ship = GameObject::FindWithTag(GameCount::player);
    if (ship) player = ship->transform();
    rb = GetComponent<Body2D>();
    if (ship) playerSr = ship->GetComponent<SpriteRenderer>();
}

void BigBossEnemy::Update() {
    Body2D* body = rb.get();
    Transform* target = player.get();
    if (!body || !target) return;
    // The pull grows with distance: 4 units away, with a 0.02 s frame and moveSpeed 50, the force
    // is 4.
    Vec3 pull = (target->position() - transform().position()) * Time::deltaTime() * moveSpeed;
    body->AddForce(pull.xy());
}

void BigBossEnemy::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& o = other.gameObject();
    if (o.CompareTag(GameCount::enemy) || o.CompareTag(GameCount::bigboss)) return;
    Transform& t = transform();
    if (o.CompareTag(GameCount::shot)) {
        Destroy(Spawn(enemyEffect, t.position(), t.rotation()), rules::kEscortEffectLife);
        AudioSource::PlayClipAtPoint(enemyDestorAudio, t.position());
        Destroy(gameObject());
    } else if (o.CompareTag(GameCount::cube)) {
        Destroy(gameObject());
        // The loss must come first, because PlayerDestory does nothing while hit points remain.
        GameManager::_instance->HPChange(rules::kCaught);
        GameManager::_instance->PlayerDestory();
    } else if (o.CompareTag(GameCount::player) && playerSr && playerSr->enabled()) {
        AudioSource::PlayClipAtPoint(enemyDestorAudio, t.position());
        Destroy(Spawn(enemyEffect, t.position(), t.rotation()), rules::kEscortEffectLife);
        Destroy(gameObject());
        // No hit points are taken here; this only ends the game if they are already used up.
        GameManager::_instance->PlayerDestory();
    }
}

}  // namespace sv
