// The game controller: hit-point changes, the death check and its sequence, the spawn
// sequences and their pace, the boss timer, and the ship it spawns; the tag table and the tags
// each behaviour's contact rules react to.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "game/camera_adaptation.h"
#include "game/fixture.h"
#include "game/food_effect.h"
#include "game/rotate.h"
#include "game/start_game_tip.h"
#include "game/text_gradient.h"

namespace sv::test {
namespace {

using GameManagerTest = GameFixture;

// One HPChange call and what it leaves. A positive image (the bar's share) or points (hit points)
// is a loss and a negative one a heal; in the table image is points divided by 100.
struct HpCase {
    const char* name;
    float startHP;
    float image;
    int points;
    float expectHP;
    float expectFill;
    const char* expectText;  // nullptr: the readout is left as it was
    friend void PrintTo(const HpCase& c, std::ostream* os) { *os << c.name; }
};

// The result is startHP minus points, held between 0 and 100: 95 - (-10) = 105 becomes 100, and 5
// - 10 = -5 becomes 0. A start at 0 is a case of its own: the call is ignored, so a ship without
// hit points can't be healed and the readout keeps its old text.
const HpCase kHpCases[] = {
    {"EnemyRamAtFull", 100, 0.05f, 5, 95, 0.95f, "95/100"},
    {"BulletAtHalf", 50, 0.1f, 10, 40, 0.4f, "40/100"},
    {"LastFivePointsLeaveZero", 5, 0.05f, 5, 0, 0, "0/100"},
    {"OverkillClampsAtZero", 5, 0.1f, 10, 0, 0, "0/100"},
    {"HealAt95ClampsAt100", 95, -0.1f, -10, 100, 1, "100/100"},
    {"HealAtFullStaysFull", 100, -0.1f, -10, 100, 1, "100/100"},
    {"NoHealAtZero", 0, -0.1f, -10, 0, 0, nullptr},
    {"NoLossAtZero", 0, 0.1f, 10, 0, 0, nullptr},
};

class HpChangeTest : public GameFixture, public ::testing::WithParamInterface<HpCase> {};

TEST_P(HpChangeTest, ClampsHitPointsAndMovesTheBar) {
    const HpCase& c = GetParam();
    MainScene& s = Play();
    s.gm->playerHP = c.startHP;
    // The bar holds its own fill and HPChange moves it from where it stands, so it has to start
    // level with playerHP: 1 - 0.05 gives the 0.95 of the first row.
    s.hpBar->setFillAmount(c.startHP / 100);
    s.hpText->setText("before");
    s.gm->HPChange(c.image, c.points);
    EXPECT_FLOAT_EQ(s.gm->playerHP, c.expectHP);
    EXPECT_NEAR(s.hpBar->fillAmount(), c.expectFill, 1e-5f);
    EXPECT_EQ(s.hpText->text(), c.expectText ? c.expectText : "before");
    EXPECT_FALSE(s.gm->isDie) << "a change alone never runs the death sequence";
}

INSTANTIATE_TEST_SUITE_P(Table, HpChangeTest, ::testing::ValuesIn(kHpCases),
                         ::testing::PrintToStringParamName());

// 3 - 5 gives -2. The value has to be able to pass below zero, since the boss dies at -1 and not
// yet at 0.
TEST_F(GameManagerTest, BigBossHpLessenSubtractsWithoutBound) {
    MainScene& s = Play();
    s.gm->bigBossHP = 3;
    s.gm->BigBossHpLessen(5);
    EXPECT_EQ(s.gm->bigBossHP, -2);
}

TEST_F(GameManagerTest, DeathCheckDoesNothingWhileHitPointsRemain) {
    MainScene& s = Play();
    s.gm->playerHP = 0.5f;
    s.gm->PlayerDestory();
    EXPECT_FALSE(s.gm->isDie);
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_EQ(Time::timeScale(), 1);
}

// Everything the eleven steps leave behind, read when the ad service is asked (the last step).
struct DeathView {
    bool shipDrawn, playerEndActive, spawning, gameOverShown, bgRunning, isDie;
    float timeScale;
    int dieSounds, clicks, storedBest;
    std::string score, best;
};

TEST_F(GameManagerTest, DeathSequenceRunsEveryStepThoughTheSocialServiceFails) {
    // With this in place the rank submission fails during the sequence, and the steps after it
    // must still run.
    PlaceholderSocial refusing;
    MainScene& s = Play();
    // A stored best of 10 below the score of 30 makes this a new best, so the submission that
    // fails is really attempted.
    Prefs::SetInt("myScore", 10);
    s.ui->AddMyScore(30);
    int diesBefore = AudioSource::OneShotCount("playerDie");
    DeathView seen{};
    // The snapshot is taken inside the ad request and not after PlayerDestory returns, so a step
    // moved behind the request would show its old value. The lambda holds references to this
    // body's locals and must not run once the body has ended.
    ads->onInterstitial = [&] {
        seen = {PlayerMove::_instance->sr->enabled(),
                PlayerMove::_instance->playerEnd->activeSelf(),
                s.gm->isInItEnemy,
                s.gameOver->activeSelf(),
                s.bg->isRun,
                s.gm->isDie,
                Time::timeScale(),
                AudioSource::OneShotCount("playerDie") - diesBefore,
                s.click->playCount(),
                Prefs::GetInt("myScore"),
                s.scoreText->text(),
                s.maxScoreText->text()};
    };
    s.gm->playerHP = 0;
    s.gm->PlayerDestory();

    ASSERT_EQ(ads->calls, std::vector<std::string>{"ShowInterstitial i1"});
    EXPECT_FALSE(seen.shipDrawn);
    EXPECT_FALSE(seen.playerEndActive);
    EXPECT_FALSE(seen.spawning);
    EXPECT_EQ(seen.dieSounds, 1);
    EXPECT_TRUE(seen.gameOverShown);
    EXPECT_EQ(seen.clicks, 1);
    EXPECT_EQ(seen.score, "30");
    EXPECT_EQ(seen.best, "30");
    EXPECT_EQ(seen.storedBest, 30);
    EXPECT_FALSE(seen.bgRunning);
    EXPECT_EQ(seen.timeScale, 0);
    EXPECT_TRUE(seen.isDie);
    EXPECT_TRUE(Log::Contains("social: SaveRank failed: VekAndroid.SaveRank is not implemented"));
    // The ship object stays, with its colliders and behaviours.
    EXPECT_EQ(GameObject::FindWithTag(GameCount::player), &Ship());

    // A second check after death changes nothing.
    s.gm->PlayerDestory();
    // playerHP is still 0 here, so a check on hit points alone would run the sequence, and the ad,
    // a second time.
    EXPECT_EQ(ads->calls.size(), 1u);
    EXPECT_EQ(s.click->playCount(), 1);
    EXPECT_EQ(AudioSource::OneShotCount("playerDie") - diesBefore, 1);
}

TEST_F(GameManagerTest, DeathSequenceWithoutAdPlatformEndsQuietly) {
    MainScene& s = Play();
    AdManager::Instance().iad.reset();
    Log::Clear();
    s.gm->playerHP = 0;
    s.gm->PlayerDestory();
    EXPECT_TRUE(s.gm->isDie);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(Log::Contains("平台对象为空"));
}

TEST_F(GameManagerTest, FirstFrameSpawnsHintAndChosenShipAndFindsIt) {
    // Build leaves the first frame to the test, because the ship is chosen and spawned in that
    // frame; a playerIndex set after it would come too late.
    Build();
    SelectedShip::playerIndex = 3;
    GameObject& gmObj = scene.gm->gameObject();
    // The manager is moved off the origin to show that the ship's start at (0, -3.5) is not an
    // offset from it.
    gmObj.transform().setPosition({1, 2, 0});
    Frame();
    EXPECT_EQ(Built()["ship3"], 1);
    EXPECT_EQ(Built()["ship0"], 0);
    EXPECT_EQ(Ship().transform().position(), Vec3(0, -3.5f, 0));
    EXPECT_EQ(scene.gm->player.get(), &Ship());
    EXPECT_EQ(scene.gm->sr.get(), Ship().GetComponent<SpriteRenderer>());
    ASSERT_EQ(CountLive("StartGame"), 1);
}

// With five ships the valid indexes are 0 to 4. A 9 is logged and replaced by 0, so the rest of
// the first frame still has a ship to find.
TEST_F(GameManagerTest, ShipIndexOutOfRangeIsReportedAndTheFirstShipFlies) {
    Build();
    SelectedShip::playerIndex = 9;
    Frame();
    EXPECT_EQ(Built()["ship0"], 1);
    EXPECT_TRUE(
        Log::Contains("GameManager: selected ship 9 is not one of the 5 ships; ship 0 used"));
    EXPECT_EQ(Tasks::Count(), 3u) << "the spawn sequences still run";
}

// Counts of copies built at given times (seconds after the first frame).
struct Checkpoint {
    float at;
    int enemies, food, bigShots;
};

TEST_F(GameManagerTest, SpawnWaitsFollowStartTimeAndFixedPickupWaits) {
    Play();  // StartTime 2: enemies at 2, 5, 8, 11 …; food at 10, 30; big shots at 12, 36
    // Each pair of rows brackets a due time by 0.1 s, enough to absorb the length of a frame.
    // After the first enemy at 2 s the next ones come 3 s apart: by 29.9 s that is 1 + 9 = 10, by
    // 35.9 s 1 + 11 = 12.
    const Checkpoint checks[] = {{1.9f, 0, 0, 0},   {2.1f, 1, 0, 0},   {4.9f, 1, 0, 0},
                                 {5.1f, 2, 0, 0},   {9.9f, 3, 0, 0},   {10.1f, 3, 1, 0},
                                 {11.9f, 4, 1, 0},  {12.1f, 4, 1, 1},  {29.9f, 10, 1, 1},
                                 {30.1f, 10, 2, 1}, {35.9f, 12, 2, 1}, {36.1f, 12, 2, 2}};
    float now = 0;
    for (const Checkpoint& c : checks) {
        Seconds(c.at - now);
        now = c.at;
        EXPECT_EQ(Built()["enemy"], c.enemies) << "at " << c.at;
        EXPECT_EQ(Built()["food"], c.food) << "at " << c.at;
        EXPECT_EQ(Built()["bigShotPickup"], c.bigShots) << "at " << c.at;
    }
}

TEST_F(GameManagerTest, SpawnsLandOnTheSpawnLineWithinTheirBands) {
    MainScene& s = Play();
    // A short pace gives the position checks many enemies; 25 s also takes in the first food at 10
    // s and the first big shot at 12 s.
    s.gm->StartTime = 0.1f;
    Seconds(25);
    int enemies = 0, pickups = 0;
    for (const auto& root : Runtime::Get().activeScene().roots()) {
        Vec3 p = root->transform().position();
        if (root->name() == "enemy") {
            ++enemies;
            EXPECT_FLOAT_EQ(p.y, 5.4f);
            EXPECT_FLOAT_EQ(p.z, -1);
            EXPECT_LE(std::abs(p.x), 1.5f);
        } else if (root->name() == "food" || root->name() == "bigShotPickup") {
            ++pickups;
            EXPECT_FLOAT_EQ(p.y, 5.4f);
            EXPECT_LE(std::abs(p.x), 3.0f);
        }
    }
    // Without these counts the loop would also pass on an empty scene.
    EXPECT_GT(enemies, 10);
    EXPECT_GE(pickups, 2);
}

TEST_F(GameManagerTest, NothingSpawnsOrSpeedsUpWhileSpawningIsOff) {
    MainScene& s = Build();
    // Both intervals are cut to a second so that the 40 s below would bring many speed-ups and
    // bosses if the flag did not hold them back.
    s.gm->timed = 1;
    s.gm->bigBossTime = 1;
    // Set before the first frame, so that no wait has begun; a wait already running would still
    // end in a spawn.
    s.gm->isInItEnemy = false;
    Frame();
    Seconds(40);
    EXPECT_EQ(Built()["enemy"], 0);
    EXPECT_EQ(Built()["food"], 0);
    EXPECT_EQ(Built()["bigShotPickup"], 0);
    EXPECT_EQ(Built()["boss"], 0);
    EXPECT_FLOAT_EQ(s.gm->StartTime, 2);
    EXPECT_EQ(s.gm->timer, 0);
}

TEST_F(GameManagerTest, NothingSpawnsOrSpeedsUpAtTimeScaleZero) {
    MainScene& s = Play();
    s.gm->timed = 1;
    s.gm->bigBossTime = 1;
    Time::setTimeScale(0);
    Seconds(40);
    EXPECT_EQ(Built()["enemy"], 0);
    EXPECT_EQ(Built()["food"], 0);
    EXPECT_EQ(Built()["boss"], 0);
    EXPECT_FLOAT_EQ(s.gm->StartTime, 2);
    Time::setTimeScale(1);
    // The 40 s at scale zero count for nothing: the first wait of 2 s starts from about zero and
    // ends just inside these 2.1 s.
    Seconds(2.1f);
    EXPECT_EQ(Built()["enemy"], 1) << "the waits go on where they stood";
}

TEST_F(GameManagerTest, AWaitThatHasBegunStillSpawnsAfterSpawningStops) {
    MainScene& s = Play();
    Seconds(1);
    // The enemy wait is 1 s into its 2 s. The flag is read before a wait begins and not when it
    // ends, so one more enemy comes at 2 s and none in the 20 s after it.
    s.gm->isInItEnemy = false;
    Seconds(1.1f);
    EXPECT_EQ(Built()["enemy"], 1);
    Seconds(20);
    EXPECT_EQ(Built()["enemy"], 1);
}

TEST_F(GameManagerTest, StartTimeFallsByAFifthEveryTimedWithoutBound) {
    MainScene& s = Play();
    s.gm->timed = 1;
    Seconds(3.5f);
    EXPECT_NEAR(s.gm->StartTime, 1.4f, 1e-4f);
    Seconds(12);
    EXPECT_LT(s.gm->StartTime, 0) << "no lower bound";
}

TEST_F(GameManagerTest, AtStartTimeZeroAnEnemySpawnsEverySecondFrame) {
    MainScene& s = Play();
    s.gm->StartTime = 0;
    Seconds(3);  // the sequence's first wait of 2 s runs out, then the pace is StartTime's
    int before = Built()["enemy"];
    Frames(20);
    // Even with no time to wait, one round of the sequence takes two frames, so 20 frames give 10
    // enemies.
    EXPECT_EQ(Built()["enemy"] - before, 10);
}

TEST_F(GameManagerTest, BossTimerSpawnsBossesAndResetsBossHitPointsOnlyAfterBigTimed) {
    MainScene& s = Play();
    // The first boss is due at 1 s, before bigTimed's 1.5 s, so the 7 stays. The second at 2 s is
    // past it and puts the shared value back to 500.
    s.gm->bigBossTime = 1;
    s.gm->bigTimed = 1.5f;
    s.gm->bigBossHP = 7;
    Seconds(1.05f);
    ASSERT_EQ(Built()["boss"], 1);
    EXPECT_EQ(s.gm->bigBossHP, 7) << "too early for a reset";
    GameObject* boss = nullptr;
    for (const auto& root : Runtime::Get().activeScene().roots())
        if (root->name() == "boss") boss = root.get();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->transform().position().y, 4.0f);
    Seconds(1.1f);
    EXPECT_EQ(Built()["boss"], 2);
    EXPECT_EQ(s.gm->bigBossHP, 500);
}

TEST_F(GameManagerTest, BehavioursWithoutContactRulesReactToNothing) {
    MainScene& s = Play();
    EXPECT_EQ(s.gm->reactMask(), 0u);
    EXPECT_EQ(s.ui->reactMask(), 0u);
    EXPECT_EQ(s.bg->reactMask(), 0u);
    EXPECT_EQ(Ship().GetComponent<PlayerAttack>()->reactMask(), 0u);
}

TEST(GameCount, TagsAndAxisNames) {
    EXPECT_EQ(GameCount::player, "Player");
    EXPECT_EQ(GameCount::enemy, "Enemy");
    EXPECT_EQ(GameCount::shot, "Shot");
    EXPECT_EQ(GameCount::bigshot, "BigShot");
    EXPECT_EQ(GameCount::bigboss, "BigBoss");
    EXPECT_EQ(GameCount::bigEnemy, "BigEnemy");
    EXPECT_EQ(GameCount::cube, "Cube");
    EXPECT_EQ(GameCount::playend, "Playerend");
    EXPECT_EQ(GameCount::food, "Food");
    EXPECT_EQ(GameCount::ZD, "ZD");
    EXPECT_EQ(GameCount::horizontal, "Horizontal");
    EXPECT_EQ(GameCount::vertical, "Vertical");
}

// Each behaviour reacts to exactly the tags its contact rules act on (a tag that only ends the
// handler needs no contact); one without contact rules reacts to none. A forgotten tag would
// silently lose that rule's contacts, an extra one would cost contacts nothing reads.
struct ContactTagsCase {
    const char* behaviour;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<std::string_view> tags;
};

template <class B>
std::unique_ptr<Behaviour> Make() {
    return std::make_unique<B>();
}

TEST(ContactTags, EachBehaviourReactsToTheTagsItsRulesActOn) {
    const ContactTagsCase cases[] = {
        {"PlayerMove",
         Make<PlayerMove>,
         {GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::food,
          GameCount::bigshot}},
        {"ShotDestory",
         Make<ShotDestory>,
         {GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD}},
        {"BigShotDestor",
         Make<BigShotDestor>,
         {GameCount::enemy, GameCount::bigboss, GameCount::bigEnemy, GameCount::ZD}},
        {"EnemyMove",
         Make<EnemyMove>,
         {GameCount::shot, GameCount::bigshot, GameCount::player, GameCount::cube}},
        {"ZDMove", Make<ZDMove>, {GameCount::player}},
        {"BigBossMove", Make<BigBossMove>, {GameCount::shot, GameCount::bigshot}},
        {"BigBossEnemy", Make<BigBossEnemy>, {GameCount::shot, GameCount::cube, GameCount::player}},
        {"AddPlayerPHPrefabs", Make<AddPlayerPHPrefabs>, {GameCount::player}},
        {"BigShotPrefMove", Make<BigShotPrefMove>, {GameCount::player}},
        // No contact rules.
        {"GameManager", Make<GameManager>, {}},
        {"MainUIController", Make<MainUIController>, {}},
        {"BgMove", Make<BgMove>, {}},
        {"PlayerAttack", Make<PlayerAttack>, {}},
        {"Rotate", Make<Rotate>, {}},
        {"FoodEffect", Make<FoodEffect>, {}},
        {"CameraAdaptation", Make<CameraAdaptation>, {}},
        {"StartGameTip", Make<StartGameTip>, {}},
        {"TextGradient", Make<TextGradient>, {}},
    };
    for (const ContactTagsCase& c : cases) {
        uint64_t want = 0;
        std::string names;
        for (std::string_view t : c.tags) {
            // One bit for each tag, at the position of its id: ids 1 and 3 would give 2 + 8 = 10.
            // The 1ull matters from id 31 upward, where a plain int is too narrow, and an id must
            // stay below 64.
            want |= 1ull << Tags::Id(t);
            names += std::string(t) + " ";
        }
        EXPECT_EQ(c.make()->reactMask(), want) << c.behaviour << " should react to: " << names;
    }
}

}  // namespace
}  // namespace sv::test
