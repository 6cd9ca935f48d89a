// The ship: its contact table and the order inside rows, steering, the shield; its weapon and
// the two kinds of shot.

#include <vector>

#include "game/fixture.h"

namespace sv::test {
namespace {

using PlayerTest = GameFixture;

// What one contact does to a ship with 50 hit points and its shield up. The expectations cover the
// ship's own handling of the contact.
struct ShipCase {
    std::string_view tag;
    float expectHP;  // from 50
    int effects;
    bool shieldAfter;  // shield shown before the contact
    bool bigShot;
    friend void PrintTo(const ShipCase& c, std::ostream* os) { *os << c.tag; }
};

// Each row gets a fresh fixture, so hit points, shield and big-shot mode never carry over from one
// tag to the next.
class ShipContactTest : public GameFixture, public ::testing::WithParamInterface<ShipCase> {};

TEST_P(ShipContactTest, ActsOnItsOwnSideOnly) {
    const ShipCase& c = GetParam();
    MainScene& s = Play();
    PlayerMove& pm = *PlayerMove::_instance;
    s.gm->playerHP = 50;
    // The shield is raised first, so that a row which lowers it can be told from one which leaves
    // it alone.
    pm.IsOpenPre(true);
    Contact(Ship(), Toucher(c.tag));
    EXPECT_FLOAT_EQ(s.gm->playerHP, c.expectHP);
    // Built() counts objects made, not objects alive, so no frame is needed before reading it.
    EXPECT_EQ(Built()["playerEffect"], c.effects);
    EXPECT_EQ(pm.pre->activeSelf(), c.shieldAfter);
    EXPECT_EQ(pm.isBigShot, c.bigShot);
    EXPECT_FALSE(s.gm->isDie);
}

// The enemy row shows that the shield absorbs nothing: 50 - 5 = 45 and the shield is gone as well.
// The boss costs 10 and leaves the shield up, the escort costs 10 without an effect, and food
// gives 10 back. The remaining tags change no hit points, and bigshot just switches the mode on.
INSTANTIATE_TEST_SUITE_P(Table, ShipContactTest,
                         ::testing::Values(ShipCase{GameCount::shot, 50, 0, true, false},
                                           ShipCase{GameCount::cube, 50, 0, true, false},
                                           ShipCase{GameCount::enemy, 45, 1, false, false},
                                           ShipCase{GameCount::bigboss, 40, 1, true, false},
                                           ShipCase{GameCount::bigEnemy, 40, 0, true, false},
                                           ShipCase{GameCount::food, 60, 0, true, false},
                                           ShipCase{GameCount::bigshot, 50, 0, true, true},
                                           ShipCase{GameCount::ZD, 50, 0, true, false},
                                           ShipCase{GameCount::player, 50, 0, true, false}),
                         ::testing::PrintToStringParamName());

// The order inside the enemy row is check, then loss. With 5 left the check still finds 5, and the
// loss then brings 0 with `isDie` unset. Swapping the two steps would end the game one ram
// earlier.
TEST_F(PlayerTest, EnemyRamChecksBeforeTheLossSoTheShipLivesOnAtZero) {
    MainScene& s = Play();
    s.gm->playerHP = 5;
    Contact(Ship(), Toucher(GameCount::enemy));
    EXPECT_FLOAT_EQ(s.gm->playerHP, 0);
    EXPECT_FALSE(s.gm->isDie);
    Contact(Ship(), Toucher(GameCount::enemy));
    EXPECT_TRUE(s.gm->isDie) << "the next ram's check finds 0";
}

// Here the loss comes first: 10 - 10 = 0, and the check that follows finds it within the same
// contact. Compare the enemy ram above, which needs a second contact.
TEST_F(PlayerTest, BossRamChecksAfterTheLossSoTheShipDiesAtOnce) {
    MainScene& s = Play();
    s.gm->playerHP = 10;
    Contact(Ship(), Toucher(GameCount::bigboss));
    EXPECT_FLOAT_EQ(s.gm->playerHP, 0);
    EXPECT_TRUE(s.gm->isDie);
}

// The ship's side takes the 10 points and makes no check of its own, so `isDie` stays false at 0
// hit points after this contact.
TEST_F(PlayerTest, EscortRamLeavesTheCheckToTheEscort) {
    MainScene& s = Play();
    s.gm->playerHP = 10;
    Contact(Ship(), Toucher(GameCount::bigEnemy));
    EXPECT_FLOAT_EQ(s.gm->playerHP, 0);
    EXPECT_FALSE(s.gm->isDie);
}

// The two waits bracket the lifetime: the effect is present at 1.9 seconds and gone at 2.1.
TEST_F(PlayerTest, HitEffectAppearsAtTheShipForTwoSeconds) {
    Play();
    Ship().transform().setPosition({1, -2, 0});
    Contact(Ship(), Toucher(GameCount::bigboss));
    ASSERT_EQ(CountLive("playerEffect"), 1);
    Seconds(1.9f);
    EXPECT_EQ(CountLive("playerEffect"), 1);
    Seconds(0.2f);
    EXPECT_EQ(CountLive("playerEffect"), 0);
}

TEST_F(PlayerTest, ShieldStartsHiddenAsAChildOfTheShip) {
    Play();
    PlayerMove& pm = *PlayerMove::_instance;
    ASSERT_TRUE(pm.pre);
    EXPECT_EQ(pm.pre->transform().parent(), &Ship().transform());
    EXPECT_FALSE(pm.pre->activeSelf());
    EXPECT_EQ(pm.sr.get(), Ship().GetComponent<SpriteRenderer>());
    // The equality holds if both masks contain these five tags and share no other. A tag missing
    // from either mask would drop out of the result.
    EXPECT_EQ(Ship().reactMask() & pm.reactMask(),
              MaskOf({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::food,
                      GameCount::bigshot}));
}

// Window pixels: 720 × 1280 with the camera's 6.4 half-height gives 100 px per world unit.
TEST_F(PlayerTest, SteeringFollowsTheDragFromWhereTheFingerWentDown) {
    Play();
    // The finger goes down away from the ship, so a ship that jumped to the pointer would show at
    // once. The frame that follows keeps the touch and the drag apart.
    Input::PointerDown(200, 300);
    Frame();
    EXPECT_NEAR(Ship().transform().position().x, 0, 1e-4f) << "touching does not move it";
    EXPECT_NEAR(Ship().transform().position().y, -3.5f, 1e-4f);
    // The drag is +100 px in x and +50 px in y. Window y runs downwards, so the ship moves by (+1,
    // -0.5) units, from (0, -3.5) to (1, -4).
    Input::PointerMove(300, 350);
    Frame();
    Vec3 p = Ship().transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.y, -4.0f, 1e-4f);
    Input::PointerUp();
    Frame();
    // Moving the pointer after the lift would drag the ship to the left if the old starting point
    // were still in use.
    Input::PointerMove(0, 0);
    Frame();
    EXPECT_NEAR(Ship().transform().position().x, 1.0f, 1e-4f) << "a lifted finger steers nothing";
}

// A time scale of 0 does not stop the drag, unlike the keys and sticks tested further down. The
// clamp keeps a margin of 1 / 1.8, about 0.556, inside the half-width of 3.6 and the half-height
// of 6.4, so the ship stops at about (3.044, 5.844).
TEST_F(PlayerTest, SteeringClampsInsideTheViewAndWorksWhilePaused) {
    Play();
    Time::setTimeScale(0);
    Input::PointerDown(360, 640);
    Frame();
    // A negative window y lies above the view, so this aims at the top right corner and the later
    // move at the bottom left.
    Input::PointerMove(100000, -100000);
    Frame();
    Vec3 p = Ship().transform().position();
    EXPECT_NEAR(p.x, 3.6f - 1 / 1.8f, 1e-4f);
    EXPECT_NEAR(p.y, 6.4f - 1 / 1.8f, 1e-4f);
    Input::PointerMove(-100000, 100000);
    Frame();
    p = Ship().transform().position();
    EXPECT_NEAR(p.x, -(3.6f - 1 / 1.8f), 1e-4f);
    EXPECT_NEAR(p.y, -(6.4f - 1 / 1.8f), 1e-4f);
}

// --- keys and game controllers ---

struct SteerCase {
    const char* name;
    std::vector<const char*> keys, padButtons;
    // Because y points down here, {0, -0.6} pushes the stick up and the expected move is positive.
    Vec2 stick;     // as SDL reports it: y down
    // Full speed gives 3 × 0.5 = 1.5 units. Shift halves that to 0.75.
    Vec2 expected;  // the ship's move in half a second, at 3 units per second
    friend void PrintTo(const SteerCase& c, std::ostream* os) { *os << c.name; }
};

class ShipSteerTest : public GameFixture, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(ShipSteerTest, KeysAndPadsSteerAtAFixedSpeed) {
    const SteerCase& c = GetParam();
    Play();
    PlayerMove& pm = *PlayerMove::_instance;
    // Speed and dead zone are set here because the table's numbers are worked out from them, so a
    // change of the defaults leaves the rows valid.
    pm.steerSpeed = 3;
    // The dead-zone row pushes (0.15, -0.1), a length of about 0.18, which stays under 0.2 and so
    // moves nothing.
    pm.padDeadZone = 0.2f;
    // The ship does not start at the origin, so the rows compare the distance moved and not the
    // final position.
    const Vec3 start = Ship().transform().position();
    for (const char* k : c.keys)
        Input::KeyDown(k);
    for (const char* b : c.padButtons)
        Input::PadButtonDown(b);
    Input::PadStick(c.stick.x, c.stick.y);
    Seconds(0.5f);
    const Vec3 moved = Ship().transform().position() - start;
    EXPECT_NEAR(moved.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-3f);
}

// The directions themselves are Input's (input_test.cpp); here, each source at the ship's speed.
INSTANTIATE_TEST_SUITE_P(
    Table, ShipSteerTest,
    ::testing::Values(SteerCase{"Key", {"Left"}, {}, {}, {-1.5f, 0}},
                      SteerCase{"ShiftKey", {"Up", "Left Shift"}, {}, {}, {0, 0.75f}},
                      SteerCase{"Dpad", {}, {"dpdown"}, {}, {0, -1.5f}},
                      SteerCase{"StickInsideTheDeadZone", {}, {}, {0.15f, -0.1f}, {0, 0}},
                      // 0.6 of the travel is half of the travel past a 0.2 dead zone.
                      SteerCase{"StickHalfUp", {}, {}, {0, -0.6f}, {0, 0.75f}}),
    ::testing::PrintToStringParamName());

// Three seconds at speed 3 would cover 9 units, far more than the way to either edge, so the clamp
// is what stops the ship. Left is released before Down is pressed, which keeps the second run
// vertical.
TEST_F(PlayerTest, HeldKeyStopsAtTheSameClampAsTheDrag) {
    Play();
    PlayerMove::_instance->steerSpeed = 3;
    Input::KeyDown("Left");
    Seconds(3);
    EXPECT_NEAR(Ship().transform().position().x, -(3.6f - 1 / 1.8f), 1e-4f);
    Input::KeyUp("Left");
    Input::KeyDown("Down");
    Seconds(3);
    EXPECT_NEAR(Ship().transform().position().y, -(6.4f - 1 / 1.8f), 1e-4f);
}

TEST_F(PlayerTest, PointerWinsOverKeysWhileHeld) {
    Play();
    PlayerMove::_instance->steerSpeed = 3;
    Input::KeyDown("Right");
    // Window y 990 is 350 px below the middle at 640, which is 3.5 units down. The finger never
    // moves, so its drag is zero and the ship stays put although Right is held.
    Input::PointerDown(360, 990);  // on the ship at (0, -3.5)
    Seconds(0.5f);
    EXPECT_NEAR(Ship().transform().position().x, 0, 1e-4f) << "the finger holds it";
    Input::PointerUp();
    Seconds(0.5f);
    // Half a second at speed 3 gives 1.5. The tolerance of 0.06 allows for one frame more or less,
    // which is 3 / 60 = 0.05.
    EXPECT_NEAR(Ship().transform().position().x, 1.5f, 0.06f) << "the key steers once it lifts";
}

// Keys and stick move the ship by speed times game time, so nothing happens at time scale 0. A
// drag follows the pointer and still works then.
TEST_F(PlayerTest, PausedGameHoldsTheShipStillUnderKeys) {
    Play();
    PlayerMove::_instance->steerSpeed = 3;
    Time::setTimeScale(0);
    Input::KeyDown("Right");
    Input::PadStick(1, 0);
    Seconds(0.5f);
    EXPECT_NEAR(Ship().transform().position().x, 0, 1e-6f);
}

// --- weapon ---

TEST_F(PlayerTest, FirstVolleyComesOnceAttackTimeHasPassedFromTheThreeMuzzles) {
    // Set before Play(), so the ship's weapon has this interval from the start of the scene.
    shipAttackTime = 0.1f;
    Play();
    float elapsed = 1.0f / 60;
    // The limit of one second ends the loop if no volley ever comes, and the upper check below
    // then fails.
    while (Built()["shot"] == 0 && elapsed < 1) {
        Frame();
        elapsed += 1.0f / 60;
    }
    EXPECT_GE(elapsed, 0.1f - 1e-4f);
    // Two frames of slack give a window from 0.1 to about 0.133 seconds.
    EXPECT_LT(elapsed, 0.1f + 2.0f / 60);
    // The vector is compared in order, so the test also fixes the order in which the three shots
    // enter the scene. The ship is at x = 0, so the values are the muzzles' own offsets.
    std::vector<float> xs;
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "shot") xs.push_back(root->transform().position().x);
    EXPECT_EQ(xs, (std::vector<float>{-0.5f, 0, 0.5f})) << "left, centre, right";
}

TEST_F(PlayerTest, BigShotModeFiresOneBigShotFromTheCentre) {
    shipAttackTime = 0.1f;
    Play();
    PlayerMove::_instance->isBigShot = true;
    // At 0.15 seconds the first interval of 0.1 has passed and the second, at 0.2, has not, so
    // exactly one big shot is expected.
    Seconds(0.15f);
    EXPECT_EQ(Built()["shot"], 0);
    ASSERT_EQ(Built()["bigShot"], 1);
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "bigShot") {
            EXPECT_EQ(root->transform().position(), Vec3(0, -3.5f + 0.6f, 0));
        }
}

TEST_F(PlayerTest, ShotsGetOneUpwardPush) {
    shipAttackTime = 0.1f;
    Build();
    Frame();
    // The speed is changed after the scene is built and before the first volley, so the weapon has
    // to read it when it fires.
    Ship().GetComponent<PlayerAttack>()->shotSpeed = 3;
    while (Built()["shot"] == 0)
        Frame();
    // The push lasts one fixed step: speed 3 gives a velocity of 30 × kFixedStep. If it were
    // applied on each step, these extra frames would make the shot faster than that.
    Frames(3);
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "shot") {
            EXPECT_NEAR(root->GetComponent<Body2D>()->velocity().y, 30 * Physics::kFixedStep,
                        1e-3f);
        }
}

// The clock runs in periods of 4 seconds from the start, whatever `isBigShot` does. A mode begun
// at 3.8 ends by 4.1, after a fraction of a second. One begun at about 4.1 is still on at 7.6 and
// is over by 8.2, after the period that ends at 8.
TEST_F(PlayerTest, BigShotClockEndsTheModeOnItsOwnScheduleNotThePickups) {
    Play();  // bigShotTimed 4
    Seconds(3.8f);
    PlayerMove::_instance->isBigShot = true;
    Seconds(0.3f);
    EXPECT_FALSE(PlayerMove::_instance->isBigShot) << "cleared when the clock ran out";
    PlayerMove::_instance->isBigShot = true;
    Seconds(3.5f);
    EXPECT_TRUE(PlayerMove::_instance->isBigShot);
    Seconds(0.6f);
    EXPECT_FALSE(PlayerMove::_instance->isBigShot);
}

// Six seconds are long enough for many volleys and for the clock of 4 seconds to run out. Neither
// happens while `isDie` is set: nothing is built, and the mode stays on because the clock never
// clears it.
TEST_F(PlayerTest, NoFireAndNoClockOnceDead) {
    shipAttackTime = 0.1f;
    MainScene& s = Play();
    s.gm->isDie = true;
    PlayerMove::_instance->isBigShot = true;
    Seconds(6);
    EXPECT_EQ(Built()["shot"] + Built()["bigShot"], 0);
    EXPECT_TRUE(PlayerMove::_instance->isBigShot);
}

// --- shots ---

struct ShotCase {
    std::string_view tag;
    bool otherDestroyed, shotDestroyed;
    int normalPoints, bigPoints;
    int shotEffects, zdEffects;
    friend void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.tag; }
};

// In each row that scores, the big shot earns 2 points more than the normal one, for example 4
// against 2 for an enemy. The boss survives and gives no points here, but it uses up the shot and
// shows a burst. Where both flags are false, the shot passes on unharmed.
const ShotCase kShotCases[] = {
    {GameCount::player, false, false, 0, 0, 0, 0},  {GameCount::shot, false, false, 0, 0, 0, 0},
    {GameCount::enemy, true, true, 2, 4, 0, 0},     {GameCount::bigboss, false, true, 0, 0, 1, 0},
    {GameCount::bigEnemy, true, true, 3, 5, 0, 0},  {GameCount::ZD, true, true, 1, 3, 0, 1},
    {GameCount::bigshot, false, false, 0, 0, 0, 0}, {GameCount::food, false, false, 0, 0, 0, 0},
    {GameCount::cube, false, false, 0, 0, 0, 0},
};

// The bool picks the kind of shot, so Combine runs each row of the table twice.
class ShotContactTest : public GameFixture,
                        public ::testing::WithParamInterface<std::tuple<ShotCase, bool>> {};

TEST_P(ShotContactTest, DestroysScoresAndBursts) {
    const auto& [c, big] = GetParam();
    MainScene& s = Play();
    // The points in the table are single points, so doubling has to be off.
    s.ui->isDoubleScore = false;
    GameObject& shot = Spawn(big ? bigShotTemplate : shotTemplate, {20, 20, 0}, {});
    // The Refs outlive the objects: after the frame, `shot` and `other` may refer to destroyed
    // ones and must not be used.
    Ref<GameObject> shotRef = shot;
    GameObject& other = Toucher(c.tag);
    Ref<GameObject> otherRef = other;
    Contact(shot, other);
    EXPECT_TRUE(shotRef) << "destruction waits for the end of the frame";
    Frame();
    EXPECT_EQ(!otherRef, c.otherDestroyed);
    EXPECT_EQ(!shotRef, c.shotDestroyed);
    EXPECT_EQ(s.ui->myScore, big ? c.bigPoints : c.normalPoints);
    EXPECT_EQ(CountLive("shotEffect"), c.shotEffects);
    EXPECT_EQ(CountLive("zdEffect"), c.zdEffects);
    Seconds(3.1f);
    EXPECT_EQ(CountLive("shotEffect"), 0) << "the boss burst lasts 3 seconds";
    EXPECT_EQ(CountLive("zdEffect"), c.zdEffects) << "the bullet burst is never removed here";
}

// The suffix keeps the two runs of a tag apart, since GoogleTest requires unique names within a
// suite.
INSTANTIATE_TEST_SUITE_P(Table, ShotContactTest,
                         ::testing::Combine(::testing::ValuesIn(kShotCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).tag) +
                                    (std::get<1>(info.param) ? "_big" : "_normal");
                         });

// Both kinds are doubled and the score adds up: 2 × 2 = 4 for the normal shot, then 2 × 4 = 8 more
// for the big one, 12 in all.
TEST_F(PlayerTest, ShotPointsDoubleWithDoubleScore) {
    MainScene& s = Play();
    s.ui->isDoubleScore = true;
    Contact(Spawn(shotTemplate, {20, 20, 0}, {}), Toucher(GameCount::enemy));
    EXPECT_EQ(s.ui->myScore, 4);
    Contact(Spawn(bigShotTemplate, {20, 20, 0}, {}), Toucher(GameCount::enemy));
    EXPECT_EQ(s.ui->myScore, 4 + 8);
}

// The shots are placed apart and touch nothing, so their own timers remove them: both are alive at
// 4.9 seconds and gone at 5.1.
TEST_F(PlayerTest, UnspentShotVanishesAfterFiveSeconds) {
    Play();
    Ref<GameObject> shot = Spawn(shotTemplate, {20, 20, 0}, {});
    Ref<GameObject> big = Spawn(bigShotTemplate, {25, 20, 0}, {});
    Seconds(4.9f);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(big);
    Seconds(0.2f);
    EXPECT_FALSE(shot);
    EXPECT_FALSE(big);
}

TEST_F(PlayerTest, ShotsReactToTheirFourTargetsOnly) {
    Play();
    // These are the four tags whose rows in kShotCases destroy the shot. A new target has to be
    // added both here and there.
    uint64_t want =
        MaskOf({GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD});
    EXPECT_EQ(Spawn(shotTemplate, {20, 20, 0}, {}).GetComponent<ShotDestory>()->reactMask(), want);
    EXPECT_EQ(Spawn(bigShotTemplate, {20, 20, 0}, {}).GetComponent<BigShotDestor>()->reactMask(),
              want);
}

}  // namespace
}  // namespace sv::test
