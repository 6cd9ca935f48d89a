#include "game/big_boss_move.h"

#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace sv {

BigBossMove::BigBossMove() {
    ReactTo({GameCount::shot, GameCount::bigshot});
    // Every hit of the death frame is a hit (its sound, its damage); only the death is once.
    StayHittableUntilRemoved();
}

void BigBossMove::Start() {
    IE = StartTask(EscortsAndVolleys());
    player = GameObject::FindWithTag(GameCount::player);
    if (player) playerSr = player->GetComponent<SpriteRenderer>();
}

void BigBossMove::Update() {
    Transform& t = transform();
    t.setPosition(
        Vec3::MoveTowards(t.position(), endPosition->position(), moveSpeed * Time::deltaTime()));
    if (playerSr && !playerSr->enabled()) StopTask(IE);
}

Task BigBossMove::EscortsAndVolleys() {
    while (true) {
        co_await WaitForSeconds{3.0f};
        Quat turned = Quat::Euler(0, 0, 180);
        Spawn(enemy, leftPos->position(), turned);
        Spawn(enemy, rightPos->position(), turned);
        for (int volley = 0; volley < 5; ++volley) {
            // Each bullet template is anchored where it leaves: it takes that object's pose.
            Spawn(arrayZD.at(0));
            Spawn(arrayZD.at(1));
            Spawn(arrayZD.at(2));
            co_await WaitForSeconds{0.3f};
        }
        co_await WaitForSeconds{1.0f};
    }
}

void BigBossMove::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& o = other.gameObject();
    if (o.CompareTag(GameCount::enemy)) return;
    if (o.CompareTag(GameCount::shot))
        Hit(rules::kShotOnBoss);
    else if (o.CompareTag(GameCount::bigshot))
        Hit(rules::kBigShotOnBoss);
}

void BigBossMove::Hit(rules::BossHit hit) {
    Transform& t = transform();
    AudioSource::PlayClipAtPoint(enemydissAudio, t.position());
    GameManager& gm = *GameManager::_instance;
    gm.BigBossHpLessen(hit.damage);
    // Destruction waits for the end of the frame, so a later hit of the death frame still
    // sounds and counts; only the death and its bonus must not come twice.
    if (gm.bigBossHP >= 0 || dead_) return;
    dead_ = true;
    AudioSource::PlayClipAtPoint(bigEnemyDestorAudio, t.position());
    Destroy(Spawn(qian, t.position(), t.rotation()), rules::kBossFlashLife);
    Destroy(gameObject());
    MainUIController& ui = *MainUIController::_instance;
    ui.AddMyScore(rules::kBossKillPoints);
    if (playerSr && playerSr->enabled()) {
        Destroy(Spawn(bigBossEffect, t.position(), t.rotation()), rules::kBossEffectLife);
        ui.AddMyScore(hit.deathBonus);
    }
}

}  // namespace sv
