// The two pickups and the collection effect.

#include "game/fixture.h"
#include "game/food_effect.h"
#include "platform/tween/tween.h"

namespace sv::test {
namespace {

using PickupsTest = GameFixture;

// One contact between a pickup and a tagged object. `collected` decides every expectation of the
// row: pickup gone, one sound and one effect, or none of these.
struct PickupCase {
    const char* name;
    bool food;  // else the big-shot pickup
    std::string_view tag;
    bool collected;
    // GoogleTest finds this by argument lookup, and PrintToStringParamName turns its output into
    // the test's name. So `name` has to be unique within the table and made of letters, digits or
    // underscores.
    friend void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }
};

class PickupContactTest : public GameFixture, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupContactTest, OnlyTheShipCollects) {
    const PickupCase& c = GetParam();
    Play();
    const char* effect = c.food ? "foodEffect" : "bigShotEffect";
    const char* sound = c.food ? "foodSound" : "bigShotSound";
    // A Ref tests false once its object is destroyed, which is how the collection is seen below. A
    // plain reference would dangle after the frame.
    Ref<GameObject> pickup =
        Spawn(c.food ? FoodTemplate() : BigShotPickupTemplate(), {20, 20, 0}, {});
    Frame();
    GameObject& other = Toucher(c.tag);
    // The toucher stands away from the pickup's (20, 20), so the effect's position tells which of
    // the two objects it was placed on.
    other.transform().setPosition({40, 41, 0});
    // The count is compared as a difference, so one-shots played before the contact do not matter.
    int sounds = AudioSource::OneShotCount(sound);
    Contact(*pickup, other);
    // Destruction is carried out at the end of a frame, so the pickup still exists straight after
    // Contact.
    Frame();
    EXPECT_EQ(!pickup, c.collected);
    EXPECT_EQ(AudioSource::OneShotCount(sound) - sounds, c.collected ? 1 : 0);
    // This has to be an ASSERT: with no effect in the scene, the loop below would find nothing to
    // compare and pass.
    ASSERT_EQ(CountLive(effect), c.collected ? 1 : 0);
    if (c.collected) {
        // The hit-point effect shows on the ship, the big-shot effect where the pickup was.
        Vec3 want = c.food ? Vec3(40, 41, 0) : Vec3(20, 20, 0);
        for (const auto& root : Runtime::Get().activeScene().roots())
            if (root->name() == effect) {
                EXPECT_EQ(root->transform().position(), want);
            }
    }
    // Both effects have to be gone within 1.1 seconds. The rows without a collection expect 0 here
    // as they did before.
    Seconds(1.1f);
    EXPECT_EQ(CountLive(effect), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PickupContactTest,
    ::testing::Values(PickupCase{"FoodByShip", true, GameCount::player, true},
                      PickupCase{"FoodByEnemy", true, GameCount::enemy, false},
                      PickupCase{"FoodByBullet", true, GameCount::ZD, false},
                      PickupCase{"FoodByPickup", true, GameCount::bigshot, false},
                      PickupCase{"BigShotByShip", false, GameCount::player, true},
                      PickupCase{"BigShotByEnemy", false, GameCount::enemy, false},
                      PickupCase{"BigShotByShot", false, GameCount::shot, false},
                      PickupCase{"BigShotByFood", false, GameCount::food, false}),
    ::testing::PrintToStringParamName());

// The two speeds differ, so a component that used the other's value would fail. They are set after
// Spawn and before the first frame, so they have to be read later than creation.
TEST_F(PickupsTest, PickupsFallAtTheirSpeedAndReactOnlyToTheShip) {
    Play();
    GameObject& food = Spawn(FoodTemplate(), {20, 20, 0}, {});
    GameObject& big = Spawn(BigShotPickupTemplate(), {24, 20, 0}, {});
    food.GetComponent<AddPlayerPHPrefabs>()->foodSpeed = 1.5f;
    big.GetComponent<BigShotPrefMove>()->foodSpeed = 2.5f;
    Frames(3);
    EXPECT_EQ(food.GetComponent<Body2D>()->velocity(), Vec2(0, -1.5f));
    EXPECT_EQ(big.GetComponent<Body2D>()->velocity(), Vec2(0, -2.5f));
    EXPECT_EQ(food.GetComponent<AddPlayerPHPrefabs>()->player.get(), &Ship());
    EXPECT_EQ(food.GetComponent<AddPlayerPHPrefabs>()->reactMask(), MaskOf({GameCount::player}));
    EXPECT_EQ(big.GetComponent<BigShotPrefMove>()->reactMask(), MaskOf({GameCount::player}));
}

// The template adds no Body2D. The log then says that no rigid body was added and `player` stays
// empty, yet a contact with the ship still destroys the food: collecting depends on neither.
TEST_F(PickupsTest, PickupWithoutBodyLogsAndStillCollects) {
    Play();
    Template bare = Counted("food", GameCount::food, [](GameObject& g) {
        g.AddComponent<AddPlayerPHPrefabs>().foodEffect = Effect("foodEffect");
    });
    Ref<GameObject> food = Spawn(bare, {20, 20, 0}, {});
    Frame();
    EXPECT_TRUE(Log::Contains("未添加刚体"));
    EXPECT_FALSE(food->GetComponent<AddPlayerPHPrefabs>()->player);
    Contact(*food, Toucher(GameCount::player));
    Frame();
    EXPECT_FALSE(food);
}

// The rise of 0.5, from y = 2 to 2.5, is complete by 0.8 seconds while the sprite is still fading.
// At 0.8 + 0.25 = 1.05 seconds the object has to be gone.
TEST_F(PickupsTest, FoodEffectRisesFadesAndRemovesItself) {
    Play();
    Template t("sparkle", {}, [](GameObject& g) {
        g.AddComponent<SpriteRenderer>(Square());
        g.AddComponent<FoodEffect>();
    });
    Ref<GameObject> fx = Spawn(t, {1, 2, 0}, {});
    Seconds(0.8f);
    ASSERT_TRUE(fx);
    EXPECT_NEAR(fx->transform().position().y, 2.5f, 1e-3f);
    EXPECT_LT(fx->GetComponent<SpriteRenderer>()->color.a, 0.3f);
    Seconds(0.25f);
    EXPECT_FALSE(fx);
}

// No frame runs between Spawn and the check, so the report has to be made during the spawning
// itself.
TEST_F(PickupsTest, FoodEffectWithoutSpriteIsReported) {
    Play();
    Template t("sparkle", {}, [](GameObject& g) { g.AddComponent<FoodEffect>(); });
    Spawn(t, {1, 2, 0}, {});
    EXPECT_TRUE(Log::Contains("FoodEffect: sparkle has no sprite renderer to fade"));
}

}  // namespace
}  // namespace sv::test
