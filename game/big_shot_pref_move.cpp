#include "game/big_shot_pref_move.h"

#include "game/game_count.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace sv {

BigShotPrefMove::BigShotPrefMove() {
    ReactTo({GameCount::player});
}

void BigShotPrefMove::Start() {
    rb = GetComponent<Body2D>();
    if (!rb) {
        Log::Info("未添加刚体");
        return;
    }
    player = GameObject::FindWithTag(GameCount::player);
    if (player) playerSr = player->GetComponent<SpriteRenderer>();
}

void BigShotPrefMove::Update() {
    bigShotMoves();
}

void BigShotPrefMove::bigShotMoves() {
    if (Body2D* body = rb.get()) body->setVelocity({0, -foodSpeed});
}

void BigShotPrefMove::OnTriggerEnter2D(Collider2D& other) {
    if (!other.gameObject().CompareTag(GameCount::player)) return;
    Transform& t = transform();
    Destroy(gameObject());
    Destroy(Spawn(bigShotEffect, t.position(), t.rotation()), 1.0f);
    AudioSource::PlayClipAtPoint(bigShotDestorAudio, t.position());
}

}  // namespace sv
