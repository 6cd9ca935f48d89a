#include "content/templates.h"

#include "content/art/art.h"
#include "content/helpers/call_after.h"
#include "content/helpers/leave_when_offscreen.h"
#include "content/helpers/sprite_animation.h"
#include "content/hint_art.h"
#include "content/sounds/sounds.h"
#include "content/tuning.h"
#include "game/add_player_ph_prefabs.h"
#include "game/big_boss_enemy.h"
#include "game/big_boss_move.h"
#include "game/big_shot_destor.h"
#include "game/big_shot_pref_move.h"
#include "game/enemy_move.h"
#include "game/food_effect.h"
#include "game/game_count.h"
#include "game/player_attack.h"
#include "game/player_move.h"
#include "game/rotate.h"
#include "game/shot_destory.h"
#include "game/start_game_tip.h"
#include "game/zd_move.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite.h"

namespace sv::content {
namespace {

// Sorting orders, back to front.
enum Layer {
    kBack = -100,
    kPickup = 4,
    kEnemy = 5,
    kEnemyShot = 7,
    kShot = 8,
    kShip = 10,
    kShield = 11,
    kEffect = 20
};

SpriteRenderer& AddSprite(GameObject& g, const Sprite& s, int order) {
    auto& sr = g.AddComponent<SpriteRenderer>(s);
    sr.sortingOrder = order;
    return sr;
}

// An animated burst; it removes itself after its last frame even when no rule destroys it.
Template Burst(const char* name, int size, float frameTime) {
    return Template(name, {}, [size, frameTime](GameObject& g) {
        auto frames = art::ExplosionFrames(size);
        AddSprite(g, frames.front(), kEffect);
        g.AddComponent<SpriteAnimation>(std::move(frames), frameTime).destroyAtEnd = true;
    });
}

// A one-picture flash that fades out over `life` seconds.
Template Flash(const char* name, Sprite sprite, float life) {
    return Template(name, {}, [sprite, life](GameObject& g) {
        AddSprite(g, sprite, kEffect);
        auto& anim = g.AddComponent<SpriteAnimation>(std::vector<Sprite>{sprite}, life);
        anim.destroyAtEnd = true;
        anim.fadeOut = true;
    });
}

// A collection sparkle: it floats up and fades out on its own.
Template Sparkle(const char* name, Sprite sprite) {
    return Template(name, {}, [sprite](GameObject& g) {
        AddSprite(g, sprite, kEffect);
        g.AddComponent<FoodEffect>();
    });
}

Template ShotTemplate() {
    return Template("Shot", {}, [](GameObject& g) {
        g.setTag(GameCount::shot);
        AddSprite(g, art::Shot(), kShot);
        g.AddComponent<Body2D>();
        g.AddComponent<BoxCollider2D>(Vec2{0.12f, 0.45f});
        auto& d = g.AddComponent<ShotDestory>();
        d.shotEffect = Flash("HitSpark", art::HitSpark(), 0.25f);
        d.zdEffect = Burst("BulletBurst", 0, 1.0f / 30);
    });
}

Template BigShotTemplate() {
    return Template("BigShotBall", {}, [](GameObject& g) {
        g.setTag(GameCount::bigshot);
        AddSprite(g, art::BigShot(), kShot);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.28f);
        auto& d = g.AddComponent<BigShotDestor>();
        d.shotEffect = Flash("HitSpark", art::HitSpark(), 0.25f);
        d.zdEffect = Burst("BulletBurst", 0, 1.0f / 30);
    });
}

Template ShieldTemplate() {
    return Template("Shield", {},
                    [](GameObject& g) { AddSprite(g, art::ShieldBubble(), kShield); });
}

Template ShipTemplate(int index) {
    return Template("Ship" + std::to_string(index + 1), {}, [index](GameObject& g) {
        const tuning::ShipShape& shape = tuning::kShipShapes[index];
        g.setTag(GameCount::player);
        AddSprite(g, art::Ship(index), kShip);
        // Moved by its transform; dynamic so that it meets the boss and the catch zone too.
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(shape.radius);

        GameObject& flame = g.AddChild("PlayerEnd");
        flame.transform().setLocalPosition({0, -0.35f, 0});
        AddSprite(flame, art::EngineFlame(), kShip - 1);

        auto muzzle = [&](const char* name, float x, float ahead) -> GameObject& {
            GameObject& m = g.AddChild(name);
            m.transform().setLocalPosition({x, ahead, 0});
            return m;
        };
        auto& attack = g.AddComponent<PlayerAttack>();
        const float sideAhead = shape.muzzleAhead * tuning::kSideMuzzleAhead;
        attack.posLeft = muzzle("PosLeft", -shape.muzzleSide, sideAhead);
        attack.posCenter = muzzle("PosCenter", 0, shape.muzzleAhead);
        attack.posRight = muzzle("PosRight", shape.muzzleSide, sideAhead);
        attack.shotLR = ShotTemplate();
        attack.bigShot = BigShotTemplate();
        attack.shotSpeed = tuning::kShotSpeed;
        attack.attackTime = tuning::kAttackTime;
        attack.bigShotTimed = tuning::kBigShotTimed;

        auto& move = g.AddComponent<PlayerMove>();
        move.playerEffect = Flash("ShipHit", art::ShipHitEffect(), 0.4f);
        move.playerEnd = flame;
        move.dun = ShieldTemplate();
        move.steerSpeed = tuning::kSteerSpeed;
        move.padDeadZone = tuning::kPadDeadZone;
    });
}

Template EnemyTemplate(int look) {
    return Template("Enemy" + std::to_string(look + 1), {}, [look](GameObject& g) {
        g.setTag(GameCount::enemy);
        AddSprite(g, art::Enemy(look), kEnemy);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(tuning::kEnemyRadius[look]);
        auto& m = g.AddComponent<EnemyMove>();
        m.enemySpeed = tuning::kEnemySpeed[look];
        m.enemyEffect = Burst("EnemyExplosion", 0, 1.0f / 16);
        m.enemyDestorAudio = sounds::EnemyExplosion();
    });
}

Template EscortTemplate() {
    return Template("Escort", {}, [](GameObject& g) {
        g.setTag(GameCount::bigEnemy);
        AddSprite(g, art::Escort(), kEnemy);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.26f);
        auto& e = g.AddComponent<BigBossEnemy>();
        e.moveSpeed = tuning::kEscortPull;
        e.enemyEffect = Burst("EscortExplosion", 0, 1.0f / 16);
        e.enemyDestorAudio = sounds::EnemyExplosion();
    });
}

// An enemy bullet flies on the velocity its template gives it.
Template BulletTemplate(int kind, Vec2 velocity) {
    return Template("EnemyBullet" + std::to_string(kind + 1), {}, [kind, velocity](GameObject& g) {
        g.setTag(GameCount::ZD);
        AddSprite(g, art::EnemyBullet(kind), kEnemyShot);
        g.AddComponent<Body2D>().setVelocity(velocity);
        g.AddComponent<CircleCollider2D>(0.11f);
        auto& z = g.AddComponent<ZDMove>();
        z.zdEffect = Flash("BulletHit", art::HitSpark(), 0.3f);
        z.zdAudio = sounds::BulletHit();
        g.AddComponent<LeaveWhenOffscreen>();
    });
}

Template BossTemplate(int which, Ref<Transform> rest) {
    return Template("Boss" + std::to_string(which + 1), {}, [which, rest](GameObject& g) {
        g.setTag(GameCount::bigboss);
        AddSprite(g, art::Boss(which), kEnemy + 1);
        g.AddComponent<BoxCollider2D>(which == 0 ? Vec2{2.6f, 1.3f} : Vec2{2.8f, 1.1f});

        auto& boss = g.AddComponent<BigBossMove>();
        boss.endPosition = rest;
        boss.moveSpeed = tuning::kBossGlideSpeed;
        boss.bigBossEffect = Burst("BossExplosion", 1, 1.0f / 12);
        boss.qian = Flash("BossFlash", art::ShipHitEffect(), 0.6f);
        boss.enemy = EscortTemplate();
        boss.enemydissAudio = sounds::BossHit();
        boss.bigEnemyDestorAudio = sounds::BossDeath();

        GameObject& left = g.AddChild("LeftPos");
        left.transform().setLocalPosition({-tuning::kEscortSide, -0.4f, 0});
        GameObject& right = g.AddChild("RightPos");
        right.transform().setLocalPosition({tuning::kEscortSide, -0.4f, 0});
        boss.leftPos = left.transform();
        boss.rightPos = right.transform();

        // Three muzzles on the boss: a volley leaves from where the boss is now.
        const float s = tuning::kBulletSpeed, side = tuning::kBulletSpread;
        const Vec2 velocities[3] = {{0, -s}, {-side, -s * 0.92f}, {side, -s * 0.92f}};
        const float xs[3] = {0, -0.7f, 0.7f};
        for (int k = 0; k < 3; ++k) {
            GameObject& m = g.AddChild("Muzzle" + std::to_string(k + 1));
            m.transform().setLocalPosition({xs[k], -0.65f, 0});
            boss.arrayZD.push_back(BulletTemplate(k, velocities[k]).AnchoredAt(m.transform()));
        }
    });
}

template <class Pickup>
Template PickupTemplate(const char* name, std::string_view tag, Sprite sprite, float speed,
                        Template effect, AudioClipRef sound) {
    return Template(name, {}, [=](GameObject& g) {
        g.setTag(tag);
        AddSprite(g, sprite, kPickup);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.3f);
        auto& p = g.AddComponent<Pickup>();
        p.foodSpeed = speed;
        if constexpr (std::is_same_v<Pickup, AddPlayerPHPrefabs>) {
            p.foodEffect = effect;
            p.foodDestorAudio = sound;
        } else {
            p.bigShotEffect = effect;
            p.bigShotDestorAudio = sound;
        }
        g.AddComponent<Rotate>();  // a pickup is worth watching spin
        g.AddComponent<LeaveWhenOffscreen>();
    });
}

}  // namespace

std::vector<Template> ShipTemplates() {
    std::vector<Template> ships;
    for (int i = 0; i < 5; ++i)
        ships.push_back(ShipTemplate(i));
    return ships;
}

std::vector<Template> EnemyTemplates() {
    return {EnemyTemplate(0), EnemyTemplate(1), EnemyTemplate(2)};
}

std::vector<Template> BossTemplates(Ref<Transform> rest) {
    return {BossTemplate(0, rest), BossTemplate(1, rest)};
}

Template HealthPickupTemplate() {
    return PickupTemplate<AddPlayerPHPrefabs>(
        "HealthPickup", GameCount::food, art::HealthPickup(), tuning::kHealthPickupSpeed,
        Sparkle("HealthSparkle", art::HealthSparkle()), sounds::PickupHealth());
}

Template BigShotPickupTemplate() {
    return PickupTemplate<BigShotPrefMove>(
        "BigShotPickup", GameCount::bigshot, art::BigShotPickup(), tuning::kBigShotPickupSpeed,
        Sparkle("PowerSparkle", art::PowerSparkle()), sounds::PickupBigShot());
}

Template StartHintTemplate() {
    return Template("StartGame", {}, [](GameObject& g) {
        auto& tip = g.AddComponent<StartGameTip>();
        const Sprite parts[3] = {HintArrow(false), HintFinger(), HintArrow(true)};
        const float xs[3] = {-1.1f, 0, 1.1f};
        Ref<SpriteRenderer>* slots[3] = {&tip.g1, &tip.g2, &tip.g3};
        for (int i = 0; i < 3; ++i) {
            GameObject& part = g.AddChild("Hint" + std::to_string(i + 1));
            part.transform().setLocalPosition({xs[i], 0, 0});
            *slots[i] = AddSprite(part, parts[i], kEffect);
        }
        Ref<StartGameTip> ref(tip);
        g.AddComponent<CallAfter>(tuning::kStartHintDelay, [ref] {
            if (ref) ref->HideGo();
        });
    });
}

}  // namespace sv::content
