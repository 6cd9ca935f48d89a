/*
 * Steers the ship and settles what touching other objects does to it. Each Update applies either
 * the held pointer or the steering axis, and both end in MoveInside, which keeps the ship in view.
 * Contacts are sorted by tag and passed to GameManager as hit-point changes, in some cases
 * followed by the death check. A big-shot contact only raises isBigShot, which PlayerAttack reads
 * and later clears.
 */
#include "game/player_move.h"

#include <algorithm>

#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/rules.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace sv {

PlayerMove::PlayerMove() {
    ReactTo({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::food,
             GameCount::bigshot});
}

void PlayerMove::Awake() {
    _instance = this;
    sr = GetComponent<SpriteRenderer>();
    if (dun) {
        // The shield is spawned once under the ship and kept hidden; IsOpenPre then only toggles
        // it. Without a template, pre stays empty and IsOpenPre does nothing.
        pre = Spawn(dun, transform());
        pre->SetActive(false);
    }
}

void PlayerMove::Update() {
    PlayerMoves();
}

void PlayerMove::PlayerMoves() {
    Camera* cam = Camera::main();
    if (!cam) return;
    // The corner is worked out anew on each call, so the limits follow a change of screen size.
    Vec3 corner = cam->ScreenToWorldPoint(
        {static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), 0});
    if (Input::GetPointerDown()) {
        mousePos = cam->ScreenToWorldPoint(Input::pointerPosition()).xy();
        Vec3 ship = transform().position();
        // Keeping this offset stops the ship from jumping to the finger. Pressing at (2, 1) with
        // the ship at (0, -3) stores (2, 4), and dragging to (3, 1) then puts the ship at (1, -3).
        x = mousePos.x - ship.x;
        y = mousePos.y - ship.y;
    }
    if (Input::GetPointer()) {
        mousePos = cam->ScreenToWorldPoint(Input::pointerPosition()).xy();
        MoveInside(mousePos.x - x, mousePos.y - y, corner.xy());
        return;  // the pointer wins while it is held
    }
    const Vec2 axis = Input::SteeringAxis(padDeadZone);
    if (axis == Vec2{}) return;
    const Vec3 ship = transform().position();
    const float step = steerSpeed * Time::deltaTime();
    MoveInside(ship.x + axis.x * step, ship.y + axis.y * step, corner.xy());
}

// Moves the ship to (nx, ny), kept inside the view whose top-right corner is `corner`.
void PlayerMove::MoveInside(float nx, float ny, Vec2 corner) {
    Vec3 size = sr->bounds().size;
    // 1.8 rather than 2 leaves a little room between the sprite and the edge.
    float mx = size.x / 1.8f, my = size.y / 1.8f;
    // The lower limits are the negated corner, so this relies on a view centred on the origin.
    // With corner.x at 3 and a sprite 1.8 wide, mx is 1 and x stays within -2 to 2.
    transform().setPosition(
        {Clamp(nx, mx - corner.x, corner.x - mx), Clamp(ny, my - corner.y, corner.y - my), 0});
}

void PlayerMove::OnTriggerEnter2D(Collider2D& other) {
    const GameObject& o = other.gameObject();
    if (o.CompareTag(GameCount::shot)) return;
    if (o.CompareTag(GameCount::cube)) return;
    GameManager& gm = *GameManager::_instance;
    if (o.CompareTag(GameCount::enemy)) {
        // The check comes before the loss: a ram that takes the last hit points leaves the
        // ship alive at 0 until the next check.
        HitEffectAndCheck();
        gm.HPChange(rules::kEnemyRam);
        IsOpenPre(false);
    } else if (o.CompareTag(GameCount::bigboss)) {
        // Here the loss comes before the check, the reverse of the enemy branch, so a fatal ram by
        // the boss is seen at once.
        gm.HPChange(rules::kBigRam);
        HitEffectAndCheck();
    } else if (o.CompareTag(GameCount::bigEnemy)) {
        gm.HPChange(rules::kBigRam);
    } else if (o.CompareTag(GameCount::food)) {
        gm.HPChange(rules::kFoodGain);
    } else if (o.CompareTag(GameCount::bigshot)) {
        isBigShot = true;
    }
}

void PlayerMove::HitEffectAndCheck() {
    GameObject& effect = Spawn(playerEffect, transform().position(), transform().rotation());
    Destroy(effect, rules::kShipHitEffectLife);
    GameManager::_instance->PlayerDestory();
}

void PlayerMove::IsOpenPre(bool isOpen) {
    if (GameObject* shield = pre.get()) shield->SetActive(isOpen);
}

void PlayerMove::HidePlayendEffect() {
    playerEnd->SetActive(false);
}

}  // namespace sv
