// Enemies, enemy bullets, the boss and its escorts: their contact tables, the boss's hit
// points and kill bonus, its glide and its escort-and-volley cycle.

#include "game/fixture.h"

namespace sv::test {
namespace {

using OpponentsTest = GameFixture;

// Well away from the ship at (0, -3.5), so that objects placed here meet just the contacts a test
// sets up.
constexpr Vec3 kAway{30, 30, 0};

// What a contact did to the opponent and the ship.
struct Outcome {
    bool destroyed;
    int effects, sounds;
    float hpAfter;  // from the start value of the case
    bool died;
};

struct OpponentCase {
    std::string_view tag;
    bool shipShown;
    Outcome expect;
    // The suffix keeps the two rows with the player tag apart, since test names in a suite have to
    // be unique.
    friend void PrintTo(const OpponentCase& c, std::ostream* os) {
        *os << c.tag << (c.shipShown ? "" : "_shipHidden");
    }
};

class EnemyContactTest : public GameFixture, public ::testing::WithParamInterface<OpponentCase> {};

TEST_P(EnemyContactTest, Table) {
    const OpponentCase& c = GetParam();
    MainScene& s = Play();
    // Five points is exactly what the catch zone takes, so that row goes to 0 and shows whether
    // the death check follows.
    s.gm->playerHP = 5;
    Ref<GameObject> enemy = Spawn(EnemyTemplate(), kAway, {});
    // The enemy looks up the ship's renderer in its first frame, and its ram rule needs it, so the
    // frame comes before the contact and before the ship is hidden.
    Frame();
    if (!c.shipShown) s.gm->sr->setEnabled(false);
    int sounds = AudioSource::OneShotCount("enemyBoom");
    Contact(*enemy, Toucher(c.tag));
    // Destruction takes effect with the frame, so the checks wait for it.
    Frame();
    EXPECT_EQ(!enemy, c.expect.destroyed);
    EXPECT_EQ(CountLive("enemyEffect"), c.expect.effects);
    EXPECT_EQ(AudioSource::OneShotCount("enemyBoom") - sounds, c.expect.sounds);
    EXPECT_FLOAT_EQ(s.gm->playerHP, c.expect.hpAfter);
    EXPECT_EQ(s.gm->isDie, c.expect.died);
    // In the cube row the death has stopped time, but that row made no explosion, so the count is
    // 0 there as well.
    Seconds(2.1f);
    EXPECT_EQ(CountLive("enemyEffect"), 0) << "the explosion lasts 2 seconds";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnemyContactTest,
    ::testing::Values(OpponentCase{GameCount::enemy, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::bigboss, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::bigEnemy, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::shot, true, {true, 1, 1, 5, false}},
                      OpponentCase{GameCount::bigshot, true, {true, 1, 1, 5, false}},
                      OpponentCase{GameCount::player, true, {true, 1, 1, 5, false}},
                      OpponentCase{GameCount::player, false, {false, 0, 0, 5, false}},
                      // Reaching the catch zone costs the last 5 points and the check follows.
                      OpponentCase{GameCount::cube, true, {true, 0, 0, 0, true}},
                      OpponentCase{GameCount::ZD, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::food, true, {false, 0, 0, 5, false}}),
    ::testing::PrintToStringParamName());

TEST_F(OpponentsTest, EnemyFallsAtItsSpeed) {
    Play();
    GameObject& enemy = Spawn(EnemyTemplate(), kAway, {});
    enemy.GetComponent<EnemyMove>()->enemySpeed = 2;
    Frames(3);
    EXPECT_EQ(enemy.GetComponent<Body2D>()->velocity(), Vec2(0, -2));
    EXPECT_LT(enemy.transform().position().y, kAway.y);
    EXPECT_EQ(enemy.GetComponent<EnemyMove>()->reactMask(),
              MaskOf({GameCount::shot, GameCount::bigshot, GameCount::player, GameCount::cube}));
}

// Without a body the first frame logs that none was added and stops before it looks up the ship's
// renderer. The ram rule then does nothing, while the catch zone rule needs no renderer and still
// takes its 5 points: 100 - 5 = 95.
TEST_F(OpponentsTest, EnemyWithoutBodyLogsAndKeepsOnlyItsOtherRules) {
    MainScene& s = Play();
    Ref<GameObject> enemy = Spawn(EnemyTemplate(false), kAway, {});
    Frame();
    EXPECT_TRUE(Log::Contains("未添加刚体"));
    Contact(*enemy, Toucher(GameCount::player));
    Frame();
    EXPECT_TRUE(enemy) << "the ram rule needs the ship's renderer, never looked up";
    Contact(*enemy, Toucher(GameCount::cube));
    Frame();
    EXPECT_FALSE(enemy);
    EXPECT_FLOAT_EQ(s.gm->playerHP, 95);
}

struct BulletCase {
    std::string_view tag;
    bool hits;
    friend void PrintTo(const BulletCase& c, std::ostream* os) { *os << c.tag; }
};

class BulletContactTest : public GameFixture, public ::testing::WithParamInterface<BulletCase> {};

TEST_P(BulletContactTest, OnlyTheShipCounts) {
    MainScene& s = Play();
    // A bullet takes 10, so the one hit brings the ship to 0 and starts the death sequence.
    s.gm->playerHP = 10;
    // In the player row the ship is hidden and the hit still has to count: unlike the ram of an
    // enemy, this rule does not ask whether the ship is drawn.
    s.gm->sr->setEnabled(GetParam().tag != GameCount::player);  // visibility is not tested
    Ref<GameObject> bullet = Spawn(BulletTemplate(), kAway, {});
    Contact(*bullet, Toucher(GetParam().tag));
    Frame();
    EXPECT_EQ(!bullet, GetParam().hits);
    EXPECT_FLOAT_EQ(s.gm->playerHP, GetParam().hits ? 0 : 10);
    EXPECT_EQ(s.gm->isDie, GetParam().hits) << "the check follows the loss";
    EXPECT_EQ(CountLive("zdHit"), GetParam().hits ? 1 : 0);
    Time::setTimeScale(1);  // the death sequence froze time
    Seconds(2.1f);
    EXPECT_EQ(CountLive("zdHit"), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, BulletContactTest,
                         ::testing::Values(BulletCase{GameCount::player, true},
                                           BulletCase{GameCount::shot, false},
                                           BulletCase{GameCount::bigshot, false},
                                           BulletCase{GameCount::enemy, false},
                                           BulletCase{GameCount::cube, false}),
                         ::testing::PrintToStringParamName());

// Three shots reach one enemy, escort or bullet in the same physics step. It is destroyed once,
// explodes once and is paid for once; the two shots that come after it fly on.
enum class Victim { Enemy, Escort, Bullet };

struct VolleyCase {
    const char* name;
    Victim victim;
    bool big;
    const char* effect;  // what the kill leaves: the victim's explosion, or the shot's burst
    int effects;
    const char* sound;
    int sounds;
    int points;
};

void PrintTo(const VolleyCase& c, std::ostream* os) {
    *os << c.name;
}

class ThreeShotsInOneStepTest : public GameFixture,
                                public ::testing::WithParamInterface<VolleyCase> {};

TEST_P(ThreeShotsInOneStepTest, OneKillOneExplosionOnePayment) {
    const VolleyCase& c = GetParam();
    MainScene& s = Play();
    Template victimTemplate = c.victim == Victim::Enemy    ? EnemyTemplate()
                              : c.victim == Victim::Escort ? EscortTemplate()
                                                           : BulletTemplate();
    Ref<GameObject> victim = Spawn(victimTemplate, kAway, {});
    int sounds = AudioSource::OneShotCount(c.sound);
    const Template& shot = c.big ? bigShotTemplate : shotTemplate;
    // The three shots overlap the victim at once, 0.1 apart, so that one physics step finds all
    // three contacts.
    for (float dx : {-0.1f, 0.0f, 0.1f})
        Spawn(shot, kAway + Vec3{dx, -0.2f, 0}, {});
    Frame();
    EXPECT_FALSE(victim);
    EXPECT_EQ(CountLive(c.effect), c.effects);
    EXPECT_EQ(AudioSource::OneShotCount(c.sound) - sounds, c.sounds);
    EXPECT_EQ(s.ui->myScore, c.points);
    EXPECT_EQ(CountLive(c.big ? "bigShot" : "shot"), 2) << "one shot is spent, two fly on";
}

// In each pair the big shot pays two points more: 2 and 4, 3 and 5, 1 and 3. Were all three shots
// paid, the first row would read 6 and not 2.
INSTANTIATE_TEST_SUITE_P(
    Victims, ThreeShotsInOneStepTest,
    ::testing::Values(
        VolleyCase{"Enemy", Victim::Enemy, false, "enemyEffect", 1, "enemyBoom", 1, 2},
        VolleyCase{"EnemyBigShots", Victim::Enemy, true, "enemyEffect", 1, "enemyBoom", 1, 4},
        VolleyCase{"Escort", Victim::Escort, false, "escortEffect", 1, "escortBoom", 1, 3},
        // A big shot kills an escort from its own side only: no explosion, no sound.
        VolleyCase{"EscortBigShots", Victim::Escort, true, "escortEffect", 0, "escortBoom", 0, 5},
        VolleyCase{"Bullet", Victim::Bullet, false, "zdEffect", 1, "zdAudio", 0, 1},
        VolleyCase{"BulletBigShots", Victim::Bullet, true, "zdEffect", 1, "zdAudio", 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- boss ---

class BossTest : public GameFixture {
  protected:
    // The boss runs its first frame here, so tests that hide the ship do it after that. A test
    // that lets the boss die and then asks for it has to keep the result in a Ref, since the plain
    // reference dangles once the object is gone.
    GameObject& SpawnBoss() {
        GameObject& boss = Spawn(BossTemplate(), {0, 4, 0}, {});
        Frame();
        return boss;
    }
};

struct BossHitCase {
    std::string_view tag;
    int damage;
    friend void PrintTo(const BossHitCase& c, std::ostream* os) { *os << c.tag; }
};

class BossHitTest : public BossTest, public ::testing::WithParamInterface<BossHitCase> {};

TEST_P(BossHitTest, HitsLowerTheSharedHitPoints) {
    MainScene& s = Play();
    GameObject& boss = SpawnBoss();
    int sounds = AudioSource::OneShotCount("bossHit");
    Contact(boss, Toucher(GetParam().tag));
    // The hit points live in the GameManager, not in the boss, and start at 500, so a big shot
    // leaves 495 there.
    EXPECT_EQ(s.gm->bigBossHP, 500 - GetParam().damage);
    EXPECT_EQ(AudioSource::OneShotCount("bossHit") - sounds, GetParam().damage > 0 ? 1 : 0);
    EXPECT_EQ(s.ui->myScore, 0) << "a hit that does not kill scores nothing";
}

INSTANTIATE_TEST_SUITE_P(Rows, BossHitTest,
                         ::testing::Values(BossHitCase{GameCount::shot, 1},
                                           BossHitCase{GameCount::bigshot, 5},
                                           BossHitCase{GameCount::enemy, 0},
                                           BossHitCase{GameCount::player, 0},
                                           BossHitCase{GameCount::bigEnemy, 0}),
                         ::testing::PrintToStringParamName());

struct KillCase {
    const char* name;
    std::string_view tag;
    bool shipShown;
    int damage;
    int score;
    int bigEffects;
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class BossKillTest : public BossTest, public ::testing::WithParamInterface<KillCase> {};

// Two hits reach the boss in the frame of its death: both are hits (their sound, their
// damage; a hit itself adds no points), and the boss dies once, with one bonus.
TEST_P(BossKillTest, KillBonusDependsOnTheShotAndTheShipAndIsPaidOnce) {
    const KillCase& c = GetParam();
    MainScene& s = Play();
    Ref<GameObject> boss = SpawnBoss();
    s.gm->bigBossHP = 0;
    if (!c.shipShown) s.gm->sr->setEnabled(false);
    int hitSounds = AudioSource::OneShotCount("bossHit");
    int dieSounds = AudioSource::OneShotCount("bossDie");
    // Both contacts come before the frame that removes the boss, so the second finds it already
    // dying: the hit points go on to -2, or -10 for big shots, but the bonus and the death sound
    // must not be repeated.
    Contact(*boss, Toucher(c.tag));
    Contact(*boss, Toucher(c.tag));
    EXPECT_EQ(AudioSource::OneShotCount("bossHit") - hitSounds, 2);
    EXPECT_EQ(s.gm->bigBossHP, -2 * c.damage);
    Frame();
    EXPECT_FALSE(boss);
    EXPECT_EQ(s.ui->myScore, c.score);
    EXPECT_EQ(AudioSource::OneShotCount("bossDie") - dieSounds, 1);
    EXPECT_EQ(CountLive("qian"), 1);
    EXPECT_EQ(CountLive("bigBossEffect"), c.bigEffects);
    // The qian object is gone by 1.1 s, while the explosion outlasts it and is gone by 3.1 s;
    // hence two waits with a count after each.
    Seconds(1.1f);
    EXPECT_EQ(CountLive("qian"), 0);
    EXPECT_EQ(CountLive("bigBossEffect"), c.bigEffects);
    Seconds(2.0f);
    EXPECT_EQ(CountLive("bigBossEffect"), 0);
}

// A kill pays 5 in each row; with the ship shown a shot adds 20 (25 in all) and a big shot 40 (45
// in all). With the ship hidden the explosion is left out too, while the death sound and the qian
// object remain.
INSTANTIATE_TEST_SUITE_P(
    Rows, BossKillTest,
    ::testing::Values(KillCase{"Shot", GameCount::shot, true, 1, 25, 1},
                      KillCase{"BigShot", GameCount::bigshot, true, 5, 45, 1},
                      KillCase{"ShotShipHidden", GameCount::shot, false, 1, 5, 0},
                      KillCase{"BigShotShipHidden", GameCount::bigshot, false, 5, 5, 0}),
    ::testing::PrintToStringParamName());

// Through the physics step: the second shot of the death step still hits the dying boss (its
// sound, its damage, and the shot is spent on it), while the boss dies and pays once.
TEST_F(BossTest, BothShotsOfItsDeathStepHitAndItDiesOnce) {
    MainScene& s = Play();
    Ref<GameObject> boss = SpawnBoss();
    s.gm->bigBossHP = 0;
    const int hitSounds = AudioSource::OneShotCount("bossHit");
    const int dieSounds = AudioSource::OneShotCount("bossDie");
    const Vec3 at = boss->transform().position();
    for (float dx : {-0.1f, 0.1f})
        Spawn(shotTemplate, at + Vec3{dx, -0.2f, 0}, {});
    Frame();
    EXPECT_FALSE(boss);
    EXPECT_EQ(AudioSource::OneShotCount("bossHit") - hitSounds, 2);
    EXPECT_EQ(s.gm->bigBossHP, -2);
    EXPECT_EQ(AudioSource::OneShotCount("bossDie") - dieSounds, 1);
    EXPECT_EQ(s.ui->myScore, 25);
    // Both shots are used up on the boss, unlike the enemy volley, where the shots after the first
    // fly on.
    EXPECT_EQ(CountLive("shot"), 0);
}

TEST_F(BossTest, DiesOnTheHitThatBringsFiveHundredToMinusOne) {
    MainScene& s = Play();
    Ref<GameObject> boss = SpawnBoss();
    GameObject& shot = Toucher(GameCount::shot);
    // 500 hits of 1 bring 500 to exactly 0. The frame after them would carry out a destruction, so
    // a boss still there proves that the kill needs a value below 0; hit 501 gives -1.
    for (int i = 0; i < 500; ++i)
        Contact(*boss, shot);
    Frame();
    ASSERT_TRUE(boss) << "0 is not yet a kill";
    EXPECT_EQ(s.gm->bigBossHP, 0);
    Contact(*boss, shot);
    Frame();
    EXPECT_FALSE(boss);
    EXPECT_EQ(s.ui->myScore, 25);
}

TEST_F(BossTest, DoubleScoreDoublesTheWholeBonus) {
    MainScene& s = Play();
    s.ui->isDoubleScore = true;
    GameObject& boss = SpawnBoss();
    s.gm->bigBossHP = 0;
    Contact(boss, Toucher(GameCount::bigshot));
    // A big shot's 5 + 40 = 45 is doubled as one sum to 90. It is read without a frame in between,
    // so the bonus is paid within the contact itself.
    EXPECT_EQ(s.ui->myScore, 90);
}

TEST_F(BossTest, GlidesToItsRestingPointAndStays) {
    Play();
    GameObject& rest = GameObject::Create("rest");
    rest.transform().setPosition({0, 1, 0});
    // Has to be set before SpawnBoss, so that the boss is built with this resting point.
    bossRest = &rest;
    GameObject& boss = SpawnBoss();
    Seconds(1);
    // From y 4 the boss sinks 1 unit a second: about 3 after 1 s, and 1 after 3 s. The tolerance
    // covers the extra frame in SpawnBoss. The last check, at 4 s, is exact, so the glide has to
    // end on the point and not swing past it.
    EXPECT_NEAR(boss.transform().position().y, 3, 0.05f);
    Seconds(3);
    EXPECT_EQ(boss.transform().position(), Vec3(0, 1, 0));
}

TEST_F(BossTest, LaunchesEscortsThenFiveVolleysOfItsFirstThreeBullets) {
    Play();
    GameObject& boss = SpawnBoss();
    // The first launch is due 3 s in and is bracketed by 2.9 and 3.1 s. The next is due at 3 + 5.5
    // = 8.5 s, which the counts at 8.3 and 8.7 s enclose.
    Seconds(2.9f);
    EXPECT_EQ(Built()["escort"], 0);
    Seconds(0.2f);
    EXPECT_EQ(Built()["escort"], 2);
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "escort") {
            EXPECT_NEAR(root->transform().eulerAngles().z, 180, 1e-3f);
        }
    // At 4.6 s the five volleys are over, each with one copy of each of the three bullets, which
    // makes 5 of each.
    Seconds(1.5f);
    EXPECT_EQ(Built()["zd0"], 5);
    EXPECT_EQ(Built()["zd1"], 5);
    EXPECT_EQ(Built()["zd2"], 5);
    EXPECT_EQ(Built()["zd3"], 0) << "only the first three are fired";
    // Bullets leave from their muzzles, as roots of the scene.
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "zd0") {
            EXPECT_EQ(root->transform().parent(), nullptr);
        }
    Seconds(3.7f);  // 8.3 s after the first frame
    EXPECT_EQ(Built()["escort"], 2);
    Seconds(0.4f);
    EXPECT_EQ(Built()["escort"], 4) << "the cycle is 5.5 seconds";
    (void)boss;
}

TEST_F(BossTest, StopsItsCycleOnceTheShipIsHidden) {
    MainScene& s = Play();
    SpawnBoss();
    s.gm->sr->setEnabled(false);
    // Ten seconds would hold the launches at 3 and 8.5 s, so a count of 0 means the cycle stopped
    // before its first one.
    Seconds(10);
    EXPECT_EQ(Built()["escort"], 0);
    EXPECT_EQ(Built()["zd0"], 0);
}

class EscortContactTest : public GameFixture, public ::testing::WithParamInterface<OpponentCase> {};

TEST_P(EscortContactTest, Table) {
    const OpponentCase& c = GetParam();
    MainScene& s = Play();
    s.gm->playerHP = 5;
    Template escort = Counted("escort", GameCount::bigEnemy, [](GameObject& g) {
        auto& e = g.AddComponent<BigBossEnemy>();
        e.enemyEffect = Effect("escortEffect");
        e.enemyDestorAudio = Clip("escortBoom");
    });
    Ref<GameObject> e = Spawn(escort, kAway, {});
    Frame();
    if (!c.shipShown) s.gm->sr->setEnabled(false);
    int sounds = AudioSource::OneShotCount("escortBoom");
    Contact(*e, Toucher(c.tag));
    Frame();
    EXPECT_EQ(!e, c.expect.destroyed);
    EXPECT_EQ(CountLive("escortEffect"), c.expect.effects);
    EXPECT_EQ(AudioSource::OneShotCount("escortBoom") - sounds, c.expect.sounds);
    EXPECT_FLOAT_EQ(s.gm->playerHP, c.expect.hpAfter);
    EXPECT_EQ(s.gm->isDie, c.expect.died);
    Seconds(3.1f);
    EXPECT_EQ(CountLive("escortEffect"), 0);
}

// The catch zone takes the last 5 points and the check follows. Ramming a ship that is shown takes
// nothing from this side, so with 5 points left it does not die; a hidden ship and a big shot get
// no answer from the escort.
INSTANTIATE_TEST_SUITE_P(
    Rows, EscortContactTest,
    ::testing::Values(OpponentCase{GameCount::enemy, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::bigboss, true, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::shot, true, {true, 1, 1, 5, false}},
                      OpponentCase{GameCount::cube, true, {true, 0, 0, 0, true}},
                      // The ship's own rule takes the 10 points; this side only checks.
                      OpponentCase{GameCount::player, true, {true, 1, 1, 5, false}},
                      OpponentCase{GameCount::player, false, {false, 0, 0, 5, false}},
                      OpponentCase{GameCount::bigshot, true, {false, 0, 0, 5, false}}),
    ::testing::PrintToStringParamName());

TEST_F(OpponentsTest, EscortRamRunsTheDeathCheck) {
    MainScene& s = Play();
    GameObject& escort = Spawn(EscortTemplate(), kAway, {});
    Frame();
    // With no points left before the ram, the escort's own check has to start the sequence; the
    // table above keeps 5 points in its player rows and can't show this.
    s.gm->playerHP = 0;
    Contact(escort, Toucher(GameCount::player));
    EXPECT_TRUE(s.gm->isDie);
}

TEST_F(OpponentsTest, EscortIsPulledTowardTheShip) {
    Play();
    GameObject& escort = Spawn(EscortTemplate(), {2, 3.5f, 0}, {});
    escort.GetComponent<BigBossEnemy>()->moveSpeed = 50;
    Frames(30);
    Vec2 v = escort.GetComponent<Body2D>()->velocity();
    // The signs are tested first because the ratio is the same for a push straight away from the
    // ship: -7 / -2 and 7 / 2 are both 3.5.
    EXPECT_LT(v.x, 0);
    EXPECT_LT(v.y, 0);
    // From (2, 3.5) to (0, -3.5) is (-2, -7). The 0.5 leaves room for the direction to turn while
    // the escort moves.
    EXPECT_NEAR(v.y / v.x, 7 / 2.0f, 0.5f) << "toward (0, -3.5)";
}

}  // namespace
}  // namespace sv::test
