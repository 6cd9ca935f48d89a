/*
 * Fires the player's shots on a timer, with no fire button involved. Update advances two clocks
 * while the player is alive: one paces the shots, the other switches off the isBigShot flag that
 * PlayerMove sets. That flag picks between one central big shot and three parallel normal ones.
 */
#include "game/player_attack.h"

#include "game/game_manager.h"
#include "game/player_move.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace sv {

namespace {
void Push(GameObject& shot, float shotSpeed) {
    // A shot without a Body2D is left unpushed.
    if (Body2D* body = shot.GetComponent<Body2D>()) body->AddForce({0, 10 * shotSpeed});
}
}  // namespace

void PlayerAttack::Update() {
    if (GameManager::_instance->isDie) return;
    float dt = Time::deltaTime();
    attackTimer += dt;
    bigShotTimer += dt;
    // This runs before the firing check, so the frame that ends the mode already fires a volley.
    if (bigShotTimer >= bigShotTimed) {
        PlayerMove::_instance->isBigShot = false;
        bigShotTimer = 0;
    }
    if (attackTimer >= attackTime) {
        PlayerShotAttack();
        // Any surplus is dropped: with attackTime 0.1 and 0.04-second frames, a shot leaves every
        // third frame.
        attackTimer = 0;
    }
}

void PlayerAttack::PlayerShotAttack() {
    if (PlayerMove::_instance->isBigShot)
        FireBigShot();
    else
        FireVolley();
}

void PlayerAttack::FireBigShot() {
    GameObject& shot = Spawn(bigShot, posCenter->transform().position(), Quat::Identity());
    Push(shot, shotSpeed);
}

void PlayerAttack::FireVolley() {
    GameObject& left = Spawn(shotLR, posLeft->transform().position(), Quat::Identity());
    GameObject& center = Spawn(shotLR, posCenter->transform().position(), Quat::Identity());
    GameObject& right = Spawn(shotLR, posRight->transform().position(), Quat::Identity());
    Push(left, shotSpeed);
    Push(center, shotSpeed);
    Push(right, shotSpeed);
}

}  // namespace sv
