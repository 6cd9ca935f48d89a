/*
 * Settles what happens when a player's projectile touches something, choosing by the other
 * object's tag. Enemies, escorts and enemy bullets are destroyed with the shot and scored through
 * the HUD, while the boss survives and only the shot is spent. Contacts with the player, normal
 * shots or unlisted tags change nothing.
 */
#include "game/shot_hit.h"

#include "game/game_count.h"
#include "game/main_ui_controller.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace sv {

void ShotHit(Behaviour& shot, Collider2D& other, const Template& shotEffect,
             const Template& zdEffect, rules::ShotPoints points) {
    GameObject& o = other.gameObject();
    if (o.CompareTag(GameCount::player)) return;
    if (o.CompareTag(GameCount::shot)) return;
    Transform& t = shot.transform();
    if (o.CompareTag(GameCount::enemy)) {
        Destroy(o);
        Destroy(shot.gameObject());
        MainUIController::_instance->AddMyScore(points.enemy);
    } else if (o.CompareTag(GameCount::bigboss)) {
        // The boss's own rule takes its hit points and awards the score.
        Destroy(Spawn(shotEffect, t.position(), t.rotation()), rules::kShotOnBossEffectLife);
        Destroy(shot.gameObject());
    } else if (o.CompareTag(GameCount::bigEnemy)) {
        Destroy(o);
        Destroy(shot.gameObject());
        MainUIController::_instance->AddMyScore(points.bigEnemy);
    } else if (o.CompareTag(GameCount::ZD)) {
        Destroy(o);
        Destroy(shot.gameObject());
        // The burst reads the shot's transform after Destroy was called on it, so that transform
        // must stay readable until this callback ends.
        Spawn(zdEffect, t.position(), t.rotation());
        MainUIController::_instance->AddMyScore(points.zd);
    }
}

}  // namespace sv
