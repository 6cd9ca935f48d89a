/*
 * Describes each thing that can be spawned in play as a template: a name and a function that fills
 * a fresh object with its tag, sprite, collider and rule components. The functions run at spawn
 * time, long after the builder has returned, so what they need is captured by value. Templates
 * nest: a ship carries its shots, shield and hit flash, a shot its sparks, a boss its escorts and
 * bullets. The rule components hold the behaviour; the code here just gives them numbers, sounds,
 * child objects and the templates they may spawn.
 */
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
#include "game/hit_flash.h"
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
    // The next number, 6, is used by the boss (kEnemy + 1), which puts it over the small enemies
    // and under enemy shots.
    kEnemy = 5,
    kEnemyShot = 7,
    // The number between this and the ship, 9, is used by the engine flame (kShip - 1), so the
    // flame covers shots but not the hull.
    kShot = 8,
    kShip = 10,
    kShield = 11,
    kEffect = 20
};

// Returns the renderer for callers that pass it on, such as the boss for its hit flash and the
// start hint for its three parts.
SpriteRenderer& AddSprite(GameObject& g, const Sprite& s, int order) {
    auto& sr = g.AddComponent<SpriteRenderer>(s);
    sr.sortingOrder = order;
    return sr;
}

// An animated burst; it removes itself after its last frame even when no rule destroys it.
Template Burst(const char* name, int size, float frameTime) {
    // The frames are held through a shared pointer, so every burst spawned from this template
    // reads one list instead of copying it.
    auto frames = std::make_shared<const std::vector<Sprite>>(art::ExplosionFrames(size));
    return Template(name, {}, [frames, frameTime](GameObject& g) {
        // Shows the first frame at once, before the animation has run. The list must not be empty,
        // since front() has no meaning then.
        AddSprite(g, frames->front(), kEffect);
        g.AddComponent<SpriteAnimation>(frames, frameTime).destroyAtEnd = true;
    });
}

// A one-picture flash that fades out over `life` seconds.
Template Flash(const char* name, Sprite sprite, float life) {
    // A list with one copy of the picture, which lets the flash reuse SpriteAnimation. With a
    // single frame the frame time is the whole life: 0.25 means a quarter of a second.
    auto frames = std::make_shared<const std::vector<Sprite>>(1, sprite);
    return Template(name, {}, [frames, life](GameObject& g) {
        AddSprite(g, frames->front(), kEffect);
        auto& anim = g.AddComponent<SpriteAnimation>(frames, life);
        anim.destroyAtEnd = true;
        anim.fadeOut = true;
    });
}

// A collection sparkle: it floats up and fades out on its own.
Template Sparkle(const char* name, Sprite sprite) {
    return Template(name, {}, [sprite](GameObject& g) {
        AddSprite(g, sprite, kEffect);
        // FoodEffect does both the rising and the fading, so no lifetime is set here.
        g.AddComponent<FoodEffect>();
    });
}

// The templates a template spawns are built with it, once, not at every spawn: a copy of a
// template is only a shared handle.
Template ShotTemplate() {
    // The picture and the two effects are made here, outside the function below, so firing ten
    // times a second does not rebuild them.
    const Sprite sprite = art::Shot();
    const Template spark = Flash("HitSpark", art::HitSpark(), 0.25f);
    const Template burst = Burst("BulletBurst", 0, 1.0f / 30);
    return Template("Shot", {}, [sprite, spark, burst](GameObject& g) {
        g.setTag(GameCount::shot);
        AddSprite(g, sprite, kShot);
        // No velocity is set, unlike for an enemy bullet: the speed of a shot is held by the
        // ship's PlayerAttack.
        g.AddComponent<Body2D>();
        g.AddComponent<BoxCollider2D>(Vec2{0.12f, 0.45f});
        auto& d = g.AddComponent<ShotDestory>();
        d.shotEffect = spark;
        d.zdEffect = burst;
    });
}

// Built like the ordinary shot, but with a round collider, its own tag and BigShotDestor as its
// rule, so the two can behave differently on a hit.
Template BigShotTemplate() {
    const Sprite sprite = art::BigShot();
    const Template spark = Flash("HitSpark", art::HitSpark(), 0.25f);
    const Template burst = Burst("BulletBurst", 0, 1.0f / 30);
    return Template("BigShotBall", {}, [sprite, spark, burst](GameObject& g) {
        g.setTag(GameCount::bigshot);
        AddSprite(g, sprite, kShot);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.28f);
        auto& d = g.AddComponent<BigShotDestor>();
        d.shotEffect = spark;
        d.zdEffect = burst;
    });
}

// A picture without tag, body or collider: the bubble itself takes part in no collision. Its order
// is one above the ship's, so it draws over the hull.
Template ShieldTemplate() {
    const Sprite sprite = art::ShieldBubble();
    return Template("Shield", {}, [sprite](GameObject& g) { AddSprite(g, sprite, kShield); });
}

// `index` selects the picture and the shape and is not checked, so it must be 0 to 4. The nested
// templates are made once here and each spawned ship gets handles to them.
Template ShipTemplate(int index) {
    const Template shot = ShotTemplate(), bigShot = BigShotTemplate(), shield = ShieldTemplate();
    const Template hit = Flash("ShipHit", art::ShipHitEffect(), 0.4f);
    return Template("Ship" + std::to_string(index + 1), {}, [=](GameObject& g) {
        const tuning::ShipShape& shape = tuning::kShipShapes[index];
        g.setTag(GameCount::player);
        AddSprite(g, art::Ship(index), kShip);
        // Moved by its transform; dynamic so that it meets the boss and the catch zone too.
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(shape.radius);

        GameObject& flame = g.AddChild("PlayerEnd");
        // Hangs behind the ship's centre as a child, so it moves with the ship without code of its
        // own.
        flame.transform().setLocalPosition({0, -0.35f, 0});
        AddSprite(flame, art::EngineFlame(), kShip - 1);

        // Makes an empty child that marks where shots leave. Being children, the muzzles follow
        // the ship. The lambda captures by reference, which is fine because it is used just while
        // this object is being filled.
        auto muzzle = [&](const char* name, float x, float ahead) -> GameObject& {
            GameObject& m = g.AddChild(name);
            m.transform().setLocalPosition({x, ahead, 0});
            return m;
        };
        auto& attack = g.AddComponent<PlayerAttack>();
        // For the first ship, 0.50 * 0.8 puts the side muzzles 0.40 ahead, at 0.30 to the left and
        // right, with the centre one at 0.50.
        const float sideAhead = shape.muzzleAhead * tuning::kSideMuzzleAhead;
        attack.posLeft = muzzle("PosLeft", -shape.muzzleSide, sideAhead);
        attack.posCenter = muzzle("PosCenter", 0, shape.muzzleAhead);
        attack.posRight = muzzle("PosRight", shape.muzzleSide, sideAhead);
        attack.shotLR = shot;
        attack.bigShot = bigShot;
        // Not in units per second: at ten times this over 60, the value 75 gives 12.5 units per
        // second, about one view height each second.
        attack.shotSpeed = tuning::kShotSpeed;
        attack.attackTime = tuning::kAttackTime;
        attack.bigShotTimed = tuning::kBigShotTimed;

        // The flame is the child made above and belongs to this ship, while the hit flash and the
        // shield are templates.
        auto& move = g.AddComponent<PlayerMove>();
        move.playerEffect = hit;
        move.playerEnd = flame;
        move.dun = shield;
        move.steerSpeed = tuning::kSteerSpeed;
        move.padDeadZone = tuning::kPadDeadZone;
    });
}

// `look` also indexes the speed and radius tables, so it must be 0 to 2. The looks grow bigger and
// faster together, from radius 0.38 at 2.2 to radius 0.46 at 3.2.
Template EnemyTemplate(int look) {
    const Sprite sprite = art::Enemy(look);
    const Template burst = Burst("EnemyExplosion", 0, 1.0f / 16);
    const AudioClipRef sound = sounds::EnemyExplosion();
    return Template("Enemy" + std::to_string(look + 1), {}, [=](GameObject& g) {
        g.setTag(GameCount::enemy);
        AddSprite(g, sprite, kEnemy);
        // There is no LeaveWhenOffscreen here, unlike on bullets and pickups: enemies that get
        // past the ship are left to the catch zone below the view.
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(tuning::kEnemyRadius[look]);
        auto& m = g.AddComponent<EnemyMove>();
        m.enemySpeed = tuning::kEnemySpeed[look];
        m.enemyEffect = burst;
        m.enemyDestorAudio = sound;
    });
}

Template EscortTemplate() {
    const Sprite sprite = art::Escort();
    const Template burst = Burst("EscortExplosion", 0, 1.0f / 16);
    const AudioClipRef sound = sounds::EnemyExplosion();
    return Template("Escort", {}, [=](GameObject& g) {
        // Escorts have a tag of their own, so the rules can tell them from both ordinary enemies
        // and the boss.
        g.setTag(GameCount::bigEnemy);
        AddSprite(g, sprite, kEnemy);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.26f);
        auto& e = g.AddComponent<BigBossEnemy>();
        e.moveSpeed = tuning::kEscortPull;
        e.enemyEffect = burst;
        e.enemyDestorAudio = sound;
    });
}

// An enemy bullet flies on the velocity its template gives it.
Template BulletTemplate(int kind, Vec2 velocity) {
    const Sprite sprite = art::EnemyBullet(kind);
    const Template flash = Flash("BulletHit", art::HitSpark(), 0.3f);
    const AudioClipRef sound = sounds::BulletHit();
    return Template("EnemyBullet" + std::to_string(kind + 1), {}, [=](GameObject& g) {
        g.setTag(GameCount::ZD);
        AddSprite(g, sprite, kEnemyShot);
        // The velocity is set once at spawn and the body carries the bullet from there, so ZDMove
        // is given no speed.
        g.AddComponent<Body2D>().setVelocity(velocity);
        g.AddComponent<CircleCollider2D>(0.11f);
        auto& z = g.AddComponent<ZDMove>();
        z.zdEffect = flash;
        z.zdAudio = sound;
        // Removes bullets that hit nothing; without it they would pile up outside the view.
        g.AddComponent<LeaveWhenOffscreen>();
    });
}

Template BossTemplate(int which, Ref<Transform> rest) {
    const Sprite sprite = art::Boss(which);
    const Template burst = Burst("BossExplosion", 1, 1.0f / 12);
    const Template flash = Flash("BossFlash", art::ShipHitEffect(), 0.6f);
    const Template escort = EscortTemplate();
    // One bullet straight down and one to each side. The outer ones fall at 3.6 * 0.92 = 3.31 and
    // drift at 1.3, about 3.56 in total, so the three fly at nearly the same speed.
    const Template bullets[3] = {
        BulletTemplate(0, {0, -tuning::kBulletSpeed}),
        BulletTemplate(1, {-tuning::kBulletSpread, -tuning::kBulletSpeed * 0.92f}),
        BulletTemplate(2, {tuning::kBulletSpread, -tuning::kBulletSpeed * 0.92f})};
    const AudioClipRef hitSound = sounds::BossHit(), deathSound = sounds::BossDeath();
    return Template("Boss" + std::to_string(which + 1), {}, [=](GameObject& g) {
        g.setTag(GameCount::bigboss);
        SpriteRenderer& look = AddSprite(g, sprite, kEnemy + 1);
        // The boss gets a collider but no Body2D, so a contact depends on the other object having
        // one, as ships and shots do.
        g.AddComponent<BoxCollider2D>(which == 0 ? Vec2{2.6f, 1.3f} : Vec2{2.8f, 1.1f});

        auto& boss = g.AddComponent<BigBossMove>();
        boss.endPosition = rest;
        boss.moveSpeed = tuning::kBossGlideSpeed;
        boss.bigBossEffect = burst;
        boss.qian = flash;
        boss.enemy = escort;
        boss.enemydissAudio = hitSound;
        boss.bigEnemyDestorAudio = deathSound;
        // Given the renderer added above, so that the flash acts on the boss's own picture.
        g.AddComponent<HitFlash>().sprite = look;

        GameObject& left = g.AddChild("LeftPos");
        // The two escort posts sit 1.2 to either side of the boss and slightly below its centre.
        // As children they travel with it during the entry glide.
        left.transform().setLocalPosition({-tuning::kEscortSide, -0.4f, 0});
        GameObject& right = g.AddChild("RightPos");
        right.transform().setLocalPosition({tuning::kEscortSide, -0.4f, 0});
        boss.leftPos = left.transform();
        boss.rightPos = right.transform();

        // Three muzzles on the boss: a volley leaves from where the boss is now.
        const float xs[3] = {0, -0.7f, 0.7f};
        boss.arrayZD.reserve(3);
        // Pairs muzzles with bullets by index: middle, left, right. The order must match
        // `bullets`, or a bullet drifting left would start on the right and cross the others.
        for (int k = 0; k < 3; ++k) {
            GameObject& m = g.AddChild("Muzzle" + std::to_string(k + 1));
            m.transform().setLocalPosition({xs[k], -0.65f, 0});
            // Yields a template tied to this boss's own muzzle. The captured `bullets` are not
            // changed, so the next boss can anchor them afresh.
            boss.arrayZD.push_back(bullets[k].AnchoredAt(m.transform()));
        }
    });
}

// One builder for two pickups whose components name their effect and sound fields differently. Any
// other type would take the second branch below and would need the bigShot fields as well as
// foodSpeed.
template <class Pickup>
Template PickupTemplate(const char* name, std::string_view tag, Sprite sprite, float speed,
                        const Template& effect, AudioClipRef sound) {
    // `effect` is copied into the capture although it arrives as a reference. `tag` stays a view,
    // so the text behind it must outlive the template, as the GameCount constants passed below do.
    return Template(name, {}, [=](GameObject& g) {
        g.setTag(tag);
        AddSprite(g, sprite, kPickup);
        g.AddComponent<Body2D>();
        g.AddComponent<CircleCollider2D>(0.3f);
        auto& p = g.AddComponent<Pickup>();
        p.foodSpeed = speed;
        // Decided at compile time: the branch not taken is dropped, so it may name fields that the
        // other component lacks.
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

// The position in the list is the ship's index, so the order must stay the one the selection
// screen uses. Each call builds a new set, nested templates included.
std::vector<Template> ShipTemplates() {
    std::vector<Template> ships;
    for (int i = 0; i < 5; ++i)
        ships.push_back(ShipTemplate(i));
    return ships;
}

std::vector<Template> EnemyTemplates() {
    return {EnemyTemplate(0), EnemyTemplate(1), EnemyTemplate(2)};
}

// Both bosses get the same resting point. It is a reference to a transform made elsewhere, not a
// copied position.
std::vector<Template> BossTemplates(Ref<Transform> rest) {
    return {BossTemplate(0, rest), BossTemplate(1, rest)};
}

Template HealthPickupTemplate() {
    return PickupTemplate<AddPlayerPHPrefabs>(
        "HealthPickup", GameCount::food, art::HealthPickup(), tuning::kHealthPickupSpeed,
        Sparkle("HealthSparkle", art::HealthSparkle()), sounds::PickupHealth());
}

Template BigShotPickupTemplate() {
    // The pickup carries the same tag as the ball fired by BigShotTemplate, so code that tests the
    // tag alone meets both.
    return PickupTemplate<BigShotPrefMove>(
        "BigShotPickup", GameCount::bigshot, art::BigShotPickup(), tuning::kBigShotPickupSpeed,
        Sparkle("PowerSparkle", art::PowerSparkle()), sounds::PickupBigShot());
}

Template StartHintTemplate() {
    return Template("StartGame", {}, [](GameObject& g) {
        auto& tip = g.AddComponent<StartGameTip>();
        const Sprite parts[3] = {HintArrow(false), HintFinger(), HintArrow(true)};
        const float xs[3] = {-1.1f, 0, 1.1f};
        // Pointers to the three separate fields let the loop fill them by index: left arrow at
        // -1.1, finger in the middle, right arrow at 1.1.
        Ref<SpriteRenderer>* slots[3] = {&tip.g1, &tip.g2, &tip.g3};
        for (int i = 0; i < 3; ++i) {
            GameObject& part = g.AddChild("Hint" + std::to_string(i + 1));
            part.transform().setLocalPosition({xs[i], 0, 0});
            *slots[i] = AddSprite(part, parts[i], kEffect);
        }
        // The delayed call holds a Ref and not a plain reference: if the hint is gone when the
        // time is up, the test fails and nothing is called.
        Ref<StartGameTip> ref(tip);
        g.AddComponent<CallAfter>(tuning::kStartHintDelay, [ref] {
            if (ref) ref->HideGo();
        });
    });
}

}  // namespace sv::content
