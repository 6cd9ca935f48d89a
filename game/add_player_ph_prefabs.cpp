/*
 * Keeps the pickup falling by rewriting its velocity every frame, and answers the ship's touch
 * with an effect and a sound.
 */
#include "game/add_player_ph_prefabs.h"

#include "game/falling_start.h"
#include "game/game_count.h"
#include "game/rules.h"
#include "platform/core/game_object.h"

namespace sv {

AddPlayerPHPrefabs::AddPlayerPHPrefabs() {
    ReactTo({GameCount::player});
}

void AddPlayerPHPrefabs::Start() {
    LookUpBodyAndShip(*this, rb, player, playerSr);
}

void AddPlayerPHPrefabs::Update() {
    foodMoves();
}

void AddPlayerPHPrefabs::foodMoves() {
    if (Body2D* body = rb.get()) body->setVelocity({0, -foodSpeed});
}

void AddPlayerPHPrefabs::OnTriggerEnter2D(Collider2D& other) {
    GameObject& o = other.gameObject();
    if (!o.CompareTag(GameCount::player)) return;
    // Removal waits for the end of the frame, so the transform is still there to give the effect
    // its rotation and the sound its place.
    Destroy(gameObject());
    Destroy(Spawn(foodEffect, o.transform().position(), transform().rotation()),
            rules::kPickupEffectLife);
    AudioSource::PlayClipAtPoint(foodDestorAudio, transform().position());
}

}  // namespace sv
