/*
 * Drives the pickup straight down at foodSpeed and, when the ship touches it, replaces it with a
 * short-lived effect and a sound.
 */
#include "game/big_shot_pref_move.h"

#include "game/falling_start.h"
#include "game/game_count.h"
#include "game/rules.h"
#include "platform/core/game_object.h"

namespace sv {

BigShotPrefMove::BigShotPrefMove() {
    ReactTo({GameCount::player});
}

void BigShotPrefMove::Start() {
    LookUpBodyAndShip(*this, rb, player, playerSr);
}

void BigShotPrefMove::Update() {
    bigShotMoves();
}

void BigShotPrefMove::bigShotMoves() {
    // Setting the whole velocity each frame also cancels sideways drift; without a body the pickup
    // is not moved.
    if (Body2D* body = rb.get()) body->setVelocity({0, -foodSpeed});
}

void BigShotPrefMove::OnTriggerEnter2D(Collider2D& other) {
    if (!other.gameObject().CompareTag(GameCount::player)) return;
    Transform& t = transform();
    Destroy(gameObject());
    // The effect gets its own delayed removal, since it outlives the pickup.
    Destroy(Spawn(bigShotEffect, t.position(), t.rotation()), rules::kPickupEffectLife);
    AudioSource::PlayClipAtPoint(bigShotDestorAudio, t.position());
}

}  // namespace sv
