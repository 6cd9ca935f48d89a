// The physics binding: force mode, fixed steps, pose write and read-back, the tag contact
// filter and the trigger dispatch to both sides.

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"

namespace sv {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Records the tag of every collider it touches; reacts to the one tag `reactsTo`, or to none
// when that is empty.
class Hits : public Behaviour {
  public:
    explicit Hits(std::string_view reactsTo) {
        if (!reactsTo.empty()) ReactTo({reactsTo});
    }
    std::vector<std::string> tags;
    std::function<void(Collider2D&)> onHit;

  private:
    void OnTriggerEnter2D(Collider2D& other) override {
        tags.push_back(other.tag());
        if (onHit) onHit(other);
    }
};

bool Logged(std::string_view prefix) {
    for (const LogEntry& e : Log::Entries())
        if (e.text.starts_with(prefix)) return true;
    return false;
}

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
    }
    void TearDown() override { Runtime::Reset(); }
    static void Frame(float dt = kDt) { RunFrame(dt); }

    // An object with a circle trigger, a Hits recorder reacting to `reactsTo` (or to nothing)
    // and, unless static, a Body2D.
    static GameObject& Make(const std::string& tag, Vec2 at, bool dynamic = true,
                            std::string_view reactsTo = "") {
        GameObject& go = GameObject::Create(tag);
        go.setTag(tag);
        go.transform().setPosition(at);
        if (dynamic) go.AddComponent<Body2D>();
        go.AddComponent<CircleCollider2D>(0.5f);
        go.AddComponent<Hits>(reactsTo);
        return go;
    }
    static Hits& HitsOf(GameObject& go) { return *go.GetComponent<Hits>(); }

    // A circle flown as Box2D's step flies a body: dt · v further each step.
    struct Flier {
        Vec2 at, velocity;
        float radius;
        void Step() {
            at.x += Physics::kFixedStep * velocity.x;
            at.y += Physics::kFixedStep * velocity.y;
        }
    };
    static GameObject& MakeFlier(const std::string& tag, std::string_view reactsTo, const Flier& f,
                                 bool dynamic = true) {
        GameObject& go = GameObject::Create(tag);
        go.setTag(tag);
        go.transform().setPosition(f.at);
        if (dynamic) go.AddComponent<Body2D>().setVelocity(f.velocity);
        go.AddComponent<CircleCollider2D>(f.radius);
        go.AddComponent<Hits>(reactsTo);
        return go;
    }
    // The step, counted from the next, whose poses first overlap (a step tests the poses the
    // step before it left), or 0 if none does within `steps`.
    static int FirstOverlapStep(Flier a, Flier b, int steps) {
        for (int step = 1; step <= steps; ++step) {
            const double dx = static_cast<double>(b.at.x) - a.at.x;
            const double dy = static_cast<double>(b.at.y) - a.at.y;
            const double gap = std::sqrt(dx * dx + dy * dy) - a.radius - b.radius;
            EXPECT_GT(std::fabs(gap), 1e-4) << "the case sits on the edge at step " << step;
            if (gap < 0) return step;
            a.Step();
            b.Step();
        }
        return 0;
    }
    // The frame, counted from the next, in which `go` first hears of a contact, or 0.
    static int FramesToFirstContact(GameObject& go, int frames) {
        const size_t before = HitsOf(go).tags.size();
        for (int frame = 1; frame <= frames; ++frame) {
            Frame();
            if (HitsOf(go).tags.size() > before) return frame;
        }
        return 0;
    }
};

// --- forces and velocity ---

TEST_F(PhysicsTest, ForceActsOverOneStepNotAsAnImpulse) {
    for (float mass : {1.0f, 2.0f}) {
        SCOPED_TRACE("mass " + std::to_string(mass));
        Runtime::Reset();
        GameObject& go = Make("Shot", {0, 0});
        Body2D& rb = *go.GetComponent<Body2D>();
        rb.setMass(mass);
        rb.AddForce({0, 60});
        Frame();
        // F·dt/m; an impulse would give F/m = 60/m.
        EXPECT_NEAR(rb.velocity().y, 1.0f / mass, 1e-4f);
        Frame();
        EXPECT_NEAR(rb.velocity().y, 1.0f / mass, 1e-4f) << "the force lasted past its step";
    }
}

TEST_F(PhysicsTest, ExplicitMassSurvivesCollidersComingAndGoing) {
    // Box2D recomputes the mass from fixture densities when fixtures change.
    GameObject& go = GameObject::Create("a");
    Body2D& rb = go.AddComponent<Body2D>(BodyType::Dynamic, 2.0f);
    auto& c1 = go.AddComponent<CircleCollider2D>();
    go.AddComponent<BoxCollider2D>();
    Destroy(c1);
    Frame();
    rb.AddForce({60, 0});
    Frame();
    EXPECT_NEAR(rb.velocity().x, 0.5f, 1e-4f);
}

TEST_F(PhysicsTest, BadMassIsRefusedAndLogged) {
    GameObject& go = GameObject::Create("a");
    Body2D& rb = go.AddComponent<Body2D>(BodyType::Dynamic, 3.0f);
    for (float bad : {0.0f, -1.0f, std::nanf("")})
        rb.setMass(bad);
    EXPECT_EQ(rb.mass(), 3.0f);
    EXPECT_TRUE(Logged("physics: mass"));
}

TEST_F(PhysicsTest, VelocityAndForceSetBeforeTheBodyExistsAreApplied) {
    GameObject& go = GameObject::Create("a");
    go.SetActive(false);
    Body2D& rb = go.AddComponent<Body2D>();
    go.AddComponent<CircleCollider2D>();
    ASSERT_EQ(rb.nativeBody(), nullptr);
    rb.setVelocity({1, 0});
    rb.AddForce({0, 60});
    EXPECT_EQ(rb.velocity(), Vec2(1, 0));
    go.SetActive(true);
    ASSERT_NE(rb.nativeBody(), nullptr);
    Frame();
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, VelocityIsKeptWhileTheObjectIsInactive) {
    GameObject& go = Make("a", {0, 0});
    Body2D& rb = *go.GetComponent<Body2D>();
    rb.setVelocity({2, 3});
    go.SetActive(false);
    EXPECT_EQ(rb.nativeBody(), nullptr);
    EXPECT_EQ(rb.velocity(), Vec2(2, 3));
    go.SetActive(true);
    EXPECT_EQ(rb.velocity(), Vec2(2, 3));
}

// --- fixed steps ---

TEST_F(PhysicsTest, FrameTimeIsConsumedInFixedSteps) {
    struct Case {
        const char* name;
        float dt;
        int frames;
        float timeScale;
        int steps;
    };
    const Case cases[] = {
        {"one step per 1/60 frame", kDt, 30, 1, 30},
        {"two steps per 1/30 frame", 2 * kDt, 10, 1, 20},
        {"one step every other 1/120 frame", kDt / 2, 10, 1, 5},
        {"time scale 0 runs no step", kDt, 10, 0, 0},
        {"half time scale halves the steps", kDt, 10, 0.5f, 5},
        {"a stall runs at most 8 steps", 1.0f / 3.0f, 1, 1, Physics::kMaxStepsPerFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        Time::setTimeScale(c.timeScale);
        GameObject& go = Make("a", {0, 0});
        // 60 units/s: one unit per step.
        go.GetComponent<Body2D>()->setVelocity({60, 0});
        for (int i = 0; i < c.frames; ++i)
            Frame(c.dt);
        EXPECT_NEAR(go.transform().position().x, static_cast<float>(c.steps), 1e-3f);
    }
}

TEST_F(PhysicsTest, NoContactBeginsAtTimeScaleZero) {
    // The ship still steers while the game stands still; it must not hit anything meanwhile.
    GameObject& enemy = Make("Enemy", {0, 0}, true, "Player");
    GameObject& ship = Make("Player", {5, 0}, /*dynamic=*/false);
    Frame();
    Time::setTimeScale(0);
    ship.transform().setPosition({0.2f, 0});
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(HitsOf(enemy).tags.empty());
    EXPECT_TRUE(HitsOf(ship).tags.empty());
    Time::setTimeScale(1);
    Frame();
    EXPECT_EQ(HitsOf(enemy).tags, std::vector<std::string>{"Player"});
}

TEST_F(PhysicsTest, StallDoesNotLeaveStepsOwingForLaterFrames) {
    GameObject& go = Make("a", {0, 0});
    go.GetComponent<Body2D>()->setVelocity({60, 0});
    Frame(1.0f / 3.0f);
    Frame();
    EXPECT_NEAR(go.transform().position().x, Physics::kMaxStepsPerFrame + 1.0f, 1e-3f);
}

// --- poses ---

TEST_F(PhysicsTest, MovingBodiesAreReadBackIntoTheirTransforms) {
    struct Case {
        BodyType type;
        float expectedX;
    };
    for (const Case& c : {Case{BodyType::Dynamic, 1.0f}, Case{BodyType::Kinematic, 1.0f},
                          Case{BodyType::Static, 0.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Runtime::Reset();
        GameObject& go = GameObject::Create("a");
        go.transform().setPosition({0, 5, 2});
        go.AddComponent<Body2D>(c.type).setVelocity({6, 0});
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_NEAR(go.transform().position().x, c.expectedX, 1e-4f);
        EXPECT_EQ(go.transform().position().y, 5.0f);
        EXPECT_EQ(go.transform().position().z, 2.0f) << "depth is not physics' to change";
        EXPECT_FALSE(go.transform().poseChanged());
    }
}

TEST_F(PhysicsTest, BodyStartsAtTheObjectsWorldPosition) {
    GameObject& parent = GameObject::Create("parent");
    parent.transform().setPosition({3, 4});
    GameObject& child = parent.AddChild("child");
    child.transform().setLocalPosition({1, 1});
    Body2D& rb = child.AddComponent<Body2D>();
    auto* body = static_cast<b2Body*>(rb.nativeBody());
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 4);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 5);
}

TEST_F(PhysicsTest, StaticZoneMovedOntoARestingBodyTriggers) {
    GameObject& ship = Make("Player", {0, 0}, true, "Cube");
    GameObject& zone = Make("Cube", {10, 0}, /*dynamic=*/false);
    Frame();
    Frame();
    ASSERT_TRUE(HitsOf(ship).tags.empty());
    zone.transform().setPosition({0.2f, 0});
    Frame();
    EXPECT_EQ(HitsOf(ship).tags, std::vector<std::string>{"Cube"});
    EXPECT_EQ(HitsOf(zone).tags, std::vector<std::string>{"Player"});
}

TEST_F(PhysicsTest, MovingAParentMovesItsChildsCollider) {
    GameObject& ship = Make("Player", {0, 0}, true, "BigBoss");
    GameObject& boss = GameObject::Create("boss");
    boss.transform().setPosition({10, 0});
    GameObject& arm = boss.AddChild("arm");
    arm.setTag("BigBoss");
    arm.transform().setLocalPosition({1, 0});
    arm.AddComponent<BoxCollider2D>(Vec2{1, 1});
    Frame();
    ASSERT_TRUE(HitsOf(ship).tags.empty());
    boss.transform().setPosition({-1, 0});
    Frame();
    EXPECT_EQ(HitsOf(ship).tags, std::vector<std::string>{"BigBoss"});
}

// A move by code reaches every body on the object at the next step, whatever happened to the
// body table between the move and the step, among few bodies (the write walks the table) or
// many (it finds the moved object's bodies).
TEST_F(PhysicsTest, AMoveByCodeReachesEveryBodyOfTheObject) {
    struct Case {
        const char* what;
        std::function<void(GameObject& zone, GameObject& other)> between;
    };
    const Case cases[] = {
        {"nothing", [](GameObject&, GameObject&) {}},
        {"another body left the table",
         [](GameObject&, GameObject& other) { other.SetActive(false); }},
        {"the zone was switched off and on",
         [](GameObject& zone, GameObject&) {
             zone.SetActive(false);
             zone.SetActive(true);
         }},
        {"a body was added to the table",
         [](GameObject&, GameObject&) {
             Make("late", {20, 0});
         }},
    };
    for (int bystanders : {0, 60})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(", bystanders ") + std::to_string(bystanders));
            Runtime::Reset();
            for (int i = 0; i < bystanders; ++i)
                Make("far", {100.0f + 2 * i, 50});
            GameObject& other = Make("other", {30, 0});
            // Two colliders and no Body2D: two static bodies of its own, one 3 m above the other.
            GameObject& zone = GameObject::Create("zone");
            zone.setTag("Cube");
            zone.transform().setPosition({10, 0});
            zone.SetActive(false);  // the shapes are built, with their offsets, on activation
            zone.AddComponent<CircleCollider2D>(0.5f);
            zone.AddComponent<CircleCollider2D>(0.5f).offset = {0, 3};
            zone.SetActive(true);
            GameObject& low = Make("Player", {0, 0}, true, "Cube");
            GameObject& high = Make("Player", {0, 3}, true, "Cube");
            Frame();
            ASSERT_TRUE(HitsOf(low).tags.empty());
            zone.transform().setPosition({0, 0});
            c.between(zone, other);
            Frame();
            EXPECT_EQ(HitsOf(low).tags, std::vector<std::string>{"Cube"});
            EXPECT_EQ(HitsOf(high).tags, std::vector<std::string>{"Cube"});
        }
}

TEST_F(PhysicsTest, ColliderFollowsTheObjectsScale) {
    // Circles 0.5 apart only overlap at these centres once one is scaled up.
    GameObject& ship = Make("Player", {0, 0}, true, "Cube");
    GameObject& zone = Make("Cube", {1.5f, 0}, /*dynamic=*/false);
    Frame();
    ASSERT_TRUE(HitsOf(ship).tags.empty());
    zone.transform().setLocalScale({2.5f, 2.5f, 1});
    Frame();
    EXPECT_EQ(HitsOf(ship).tags, std::vector<std::string>{"Cube"});
    zone.transform().setLocalScale({2.6f, 2.6f, 1});
    Frame();
    EXPECT_EQ(HitsOf(ship).tags.size(), 1u) << "a rescale is not a new contact";
}

// --- contacts ---

TEST_F(PhysicsTest, ContactIsDeliveredOnceToEachSide) {
    GameObject& shot = Make("Shot", {0, -3}, true, "Enemy");
    GameObject& enemy = Make("Enemy", {0, 0}, true, "Shot");
    shot.GetComponent<Body2D>()->setVelocity({0, 30});  // crosses the enemy over a few steps
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(HitsOf(shot).tags, std::vector<std::string>{"Enemy"});
    EXPECT_EQ(HitsOf(enemy).tags, std::vector<std::string>{"Shot"});
}

TEST_F(PhysicsTest, BothSidesHearOfAContactEvenWhenEachDestroysTheOther) {
    GameObject& shot = Make("Shot", {0, 0}, true, "Enemy");
    GameObject& enemy = Make("Enemy", {0, 0.5f}, true, "Shot");
    Ref<GameObject> shotRef(shot), enemyRef(enemy);
    for (GameObject* go : {&shot, &enemy})
        HitsOf(*go).onHit = [](Collider2D& other) { Destroy(other.gameObject()); };
    Frame();
    EXPECT_FALSE(shotRef);
    EXPECT_FALSE(enemyRef);
    EXPECT_EQ(Physics::BodyCount(), 0u);
}

TEST_F(PhysicsTest, DestroyInAHandlerLeavesTheOtherSideItsContact) {
    GameObject& shot = Make("Shot", {0, 0}, true, "Enemy");
    GameObject& enemy = Make("Enemy", {0, 0.5f}, true, "Shot");
    std::vector<std::string> enemyHits;
    HitsOf(shot).onHit = [](Collider2D& other) { Destroy(other.gameObject()); };
    HitsOf(enemy).onHit = [&](Collider2D& other) { enemyHits.push_back(other.tag()); };
    Frame();
    EXPECT_EQ(enemyHits, std::vector<std::string>{"Shot"});
}

TEST_F(PhysicsTest, ColliderDeactivatedByTheFirstSideHearsNothing) {
    GameObject& shot = Make("Shot", {0, 0}, true, "Enemy");
    GameObject& enemy = Make("Enemy", {0, 0.5f}, true, "Shot");
    int shotHits = 0, enemyHits = 0;
    HitsOf(shot).onHit = [&](Collider2D& other) {
        ++shotHits;
        other.gameObject().SetActive(false);
    };
    HitsOf(enemy).onHit = [&](Collider2D& other) {
        ++enemyHits;
        other.gameObject().SetActive(false);
    };
    Frame();
    EXPECT_EQ(shotHits + enemyHits, 1);
}

// Three shots reach one enemy in the same step. What a contact's handlers destroy is gone for
// the contacts after it, while both sides of that contact hear of it, whichever side runs first.
TEST_F(PhysicsTest, WhatAContactDestroyedTakesPartInNoLaterContactOfTheFrame) {
    struct Case {
        const char* name;
        bool shotDestroysEnemy, shotDestroysItself, enemyDestroysItself;
        int enemyHears, shotsHear;
    };
    const Case cases[] = {
        {"nothing is destroyed", false, false, false, 3, 3},
        {"each shot destroys the enemy and itself", true, true, false, 1, 1},
        {"the enemy destroys itself", false, false, true, 1, 1},
        {"the shots and the enemy each destroy themselves", false, true, true, 1, 1},
        {"only the shots destroy themselves", false, true, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        GameObject& enemy = Make("Enemy", {0, 0}, true, "Shot");
        int enemyHears = 0, shotsHear = 0;
        HitsOf(enemy).onHit = [&](Collider2D&) {
            ++enemyHears;
            if (c.enemyDestroysItself) Destroy(enemy);
        };
        for (float x : {-0.2f, 0.0f, 0.2f}) {
            GameObject& shot = Make("Shot", {x, 0.3f}, true, "Enemy");
            HitsOf(shot).onHit = [&](Collider2D& other) {
                ++shotsHear;
                if (c.shotDestroysEnemy) Destroy(other.gameObject());
                if (c.shotDestroysItself) Destroy(shot);
            };
        }
        Frame();
        EXPECT_EQ(enemyHears, c.enemyHears);
        EXPECT_EQ(shotsHear, c.shotsHear);
    }
}

// Contacts that begin in one step arrive by their colliders' age, the older collider's side
// first, however the broad phase happened to find them: here a target appears on three shots
// at once, or three shots appear on a target, each set made in several orders.
TEST_F(PhysicsTest, ContactsOfOneStepArriveInTheOrderTheirCollidersCameIn) {
    struct Case {
        const char* name;
        bool targetFirst;
        float xs[3];  // where the shots sit, in the order they are made
    };
    const Case cases[] = {
        {"target last, shots left to right", false, {-0.2f, 0, 0.2f}},
        {"target last, shots right to left", false, {0.2f, 0, -0.2f}},
        {"target last, centre shot first", false, {0, 0.2f, -0.2f}},
        {"target first, shots left to right", true, {-0.2f, 0, 0.2f}},
        {"target first, shots right to left", true, {0.2f, 0, -0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        std::vector<std::string> heard;  // "listener<other", in delivery order
        auto make = [&](const std::string& name, const char* tag, const char* reacts, float x) {
            GameObject& go = Make(tag, {x, 0.3f}, true, reacts);
            go.setName(name);
            HitsOf(go).onHit = [&heard, name](Collider2D& other) {
                heard.push_back(name + "<" + other.gameObject().name());
            };
        };
        if (c.targetFirst) make("T", "Enemy", "Shot", 0);
        for (int i = 0; i < 3; ++i)
            make("s" + std::to_string(i + 1), "Shot", "Enemy", c.xs[i]);
        if (!c.targetFirst) make("T", "Enemy", "Shot", 0);
        Frame();
        const std::vector<std::string> expected =
            c.targetFirst
                ? std::vector<std::string>{"T<s1", "s1<T", "T<s2", "s2<T", "T<s3", "s3<T"}
                : std::vector<std::string>{"s1<T", "T<s1", "s2<T", "T<s2", "s3<T", "T<s3"};
        EXPECT_EQ(heard, expected);
    }
}

// A contact begins in the first step whose poses overlap, whatever the speed and wherever the
// path crosses the broad phase's margins: a body flies at a resting target from gaps that put
// the first overlap just past the proxies' padding, their look-ahead and their re-insert limit,
// or far enough that both sit steps out of the world before they meet.
TEST_F(PhysicsTest, AContactBeginsTheStepTheShapesFirstOverlap) {
    for (float speed : {0.5f, 3.2f, 12.5f, 40.0f, 100.0f}) {
        for (float gap : {0.01f, 0.11f, 0.52f, 0.85f, 1.63f, 3.3f, 6.45f}) {
            SCOPED_TRACE("speed " + std::to_string(speed) + ", gap " + std::to_string(gap));
            Runtime::Reset();
            const Flier target{{0.05f, 5}, {0, 0}, 0.4f};
            const Flier shot{{0, 5 - 0.5f - gap}, {0, speed}, 0.1f};
            MakeFlier("Enemy", "Shot", target);
            GameObject& s = MakeFlier("Shot", "Enemy", shot);
            EXPECT_EQ(FramesToFirstContact(s, 400), FirstOverlapStep(shot, target, 400));
        }
    }
}

// --- bodies that sit steps out of the world ---

TEST_F(PhysicsTest, ABodyOutOfTheWorldKeepsItsPathToTheBit) {
    const Vec2 velocities[] = {{0, 12.5f}, {1.3f, -3.3125f}, {-0.0f, 7.1f}, {0.7f, -0.0f}};
    for (Vec2 v : velocities) {
        SCOPED_TRACE(std::to_string(v.x) + ", " + std::to_string(v.y));
        Runtime::Reset();
        Flier f{{0.3f, -3.5f}, v, 0.1f};
        GameObject& go = MakeFlier("Shot", "Enemy", f);
        Make("Enemy", {400, 0}, true, "Shot");  // what it could meet, far away
        for (int i = 0; i < 300; ++i) {
            Frame();
            f.Step();
        }
        Body2D& rb = *go.GetComponent<Body2D>();
        EXPECT_FALSE(static_cast<b2Body*>(rb.nativeBody())->IsEnabled()) << "sat out";
        EXPECT_EQ(go.transform().position().x, f.at.x);
        EXPECT_EQ(go.transform().position().y, f.at.y);
        // Box2D's step adds the (zero) force to the velocity, which makes a -0 a 0.
        EXPECT_EQ(rb.velocity(), v);
        EXPECT_EQ(std::signbit(rb.velocity().x), std::signbit(v.x + 0.0f));
        EXPECT_EQ(std::signbit(rb.velocity().y), std::signbit(v.y + 0.0f));
    }
}

// A shot that flew alone long enough to leave the world meets what then appears ahead of it,
// resting, static or coming at it, in the first step whose poses overlap.
TEST_F(PhysicsTest, ABodyOutOfTheWorldMeetsWhatAppearsInItsPath) {
    struct Case {
        const char* name;
        bool dynamic;
        Vec2 velocity;
    };
    const Case cases[] = {{"a resting body", true, {0, 0}},
                          {"a static collider", false, {0, 0}},
                          {"a body coming at it", true, {0, -3}}};
    for (const Case& c : cases) {
        for (float ahead : {0.0f, 0.35f, 3.0f, 9.0f}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(ahead) + " ahead");
            Runtime::Reset();
            Flier shot{{0, -3.5f}, {0, 12.5f}, 0.1f};
            GameObject& s = MakeFlier("Shot", "Enemy", shot);
            for (int i = 0; i < 120; ++i) {
                Frame();
                shot.Step();
            }
            ASSERT_FALSE(static_cast<b2Body*>(s.GetComponent<Body2D>()->nativeBody())->IsEnabled());
            const Flier target{{0.07f, shot.at.y + ahead}, c.velocity, 0.4f};
            MakeFlier("Enemy", "Shot", target, c.dynamic);
            EXPECT_EQ(FramesToFirstContact(s, 200), FirstOverlapStep(shot, target, 200));
        }
    }
}

// What is asked of a body out of the world is done as for one in it: a force, a velocity, a
// move by code and a collider attached all take effect at the next step.
TEST_F(PhysicsTest, WhatIsAskedOfABodyOutOfTheWorldTakesEffect) {
    auto parked = [](GameObject& go) {
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_FALSE(static_cast<b2Body*>(go.GetComponent<Body2D>()->nativeBody())->IsEnabled());
    };
    auto colliderless = [](const char* name) -> GameObject& {
        GameObject& go = GameObject::Create(name);
        go.setTag("Shot");
        go.AddComponent<Body2D>();
        go.AddComponent<Hits>("Enemy");
        return go;
    };
    {
        SCOPED_TRACE("a force");
        Runtime::Reset();
        GameObject& go = MakeFlier("Shot", "Enemy", {{0, 0}, {0, 1}, 0.1f});
        parked(go);
        go.GetComponent<Body2D>()->AddForce({0, 60});
        Frame();
        EXPECT_FLOAT_EQ(go.GetComponent<Body2D>()->velocity().y, 2);
    }
    {
        SCOPED_TRACE("a velocity");
        Runtime::Reset();
        GameObject& go = MakeFlier("Shot", "Enemy", {{0, 0}, {0, 1}, 0.1f});
        parked(go);
        go.GetComponent<Body2D>()->setVelocity({6, 0});
        const Vec3 before = go.transform().position();
        Frame();
        EXPECT_FLOAT_EQ(go.transform().position().x, before.x + 0.1f);
        EXPECT_EQ(go.transform().position().y, before.y);
    }
    {
        SCOPED_TRACE("a move by code onto a target");
        Runtime::Reset();
        GameObject& go = MakeFlier("Shot", "Enemy", {{0, 0}, {0, 1}, 0.1f});
        Make("Enemy", {20, 0}, /*dynamic=*/false, "Shot");
        parked(go);
        go.transform().setPosition({20.2f, 0});
        Frame();
        EXPECT_EQ(HitsOf(go).tags, std::vector<std::string>{"Enemy"});
    }
    {
        SCOPED_TRACE("a turn by code that swings a box onto a target");
        Runtime::Reset();
        GameObject& go = colliderless("bar");
        go.AddComponent<BoxCollider2D>(Vec2{2, 0.2f});
        Make("Enemy", {0, 1.2f}, /*dynamic=*/false, "Shot")
            .transform()
            .setLocalScale({0.6f, 0.6f, 1});
        parked(go);
        go.transform().setRotation(Quat::Euler(0, 0, 90));
        Frame();
        EXPECT_EQ(HitsOf(go).tags, std::vector<std::string>{"Enemy"});
    }
    {
        SCOPED_TRACE("a collider attached on a target");
        Runtime::Reset();
        GameObject& go = colliderless("bare");
        go.GetComponent<Body2D>()->setVelocity({0, 1});
        Make("Enemy", {0, 0.9f}, /*dynamic=*/false, "Shot");
        parked(go);
        ASSERT_TRUE(HitsOf(go).tags.empty());
        go.AddComponent<CircleCollider2D>(0.1f);
        Frame();
        EXPECT_EQ(HitsOf(go).tags, std::vector<std::string>{"Enemy"});
    }
}

TEST_F(PhysicsTest, ContactsWithAnObjectWhoseDestroyIsDueAreDropped) {
    struct Case {
        const char* name;
        GameObject* (*target)(GameObject& enemy);  // what is destroyed before the step
        float delay;
        bool contact;
    };
    auto self = [](GameObject& e) { return &e; };
    auto parent = [](GameObject& e) { return &e.transform().parent()->gameObject(); };
    const Case cases[] = {
        {"the enemy, now", self, 0, false},
        {"the enemy's parent, now", parent, 0, false},
        {"the enemy, after a delay still to come", self, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        GameObject& enemy = GameObject::Create("wave").AddChild("enemy");
        enemy.setTag("Enemy");
        enemy.AddComponent<Body2D>();
        enemy.AddComponent<CircleCollider2D>(0.5f);
        enemy.AddComponent<Hits>("Shot");
        GameObject& shot = Make("Shot", {0, 0.3f}, true, "Enemy");
        Destroy(*c.target(enemy), c.delay);
        Frame();
        EXPECT_EQ(HitsOf(shot).tags.size(), c.contact ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, ContactFilterFollowsTheTagsEachSideReactsTo) {
    struct Case {
        const char* name;
        const char* shotReacts;  // "": to nothing
        const char* enemyReacts;
        bool contact;
    };
    const Case cases[] = {
        {"each reacts to the other", "Enemy", "Shot", true},
        {"only the shot reacts to enemies", "Enemy", "", true},
        {"only the enemy reacts to shots", "", "Shot", true},
        {"each reacts to a third tag", "Player", "Player", false},
        {"neither names a tag", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        GameObject& shot = Make("Shot", {0, 0}, true, c.shotReacts);
        GameObject& enemy = Make("Enemy", {0, 0.5f}, true, c.enemyReacts);
        Make("Player", {50, 50});  // keeps the tag known whatever the case
        Frame();
        Frame();
        EXPECT_EQ(Physics::ContactCount(), c.contact ? 1u : 0u);
        // Where a contact is made it reaches both sides, reacting or not.
        EXPECT_EQ(HitsOf(shot).tags.size(), c.contact ? 1u : 0u);
        EXPECT_EQ(HitsOf(enemy).tags.size(), c.contact ? 1u : 0u);
    }
}

// A tag that changes on a live object takes effect at the next step for pairs already side by
// side, not only for pairs that meet later: Box2D's filter's first "no" is not the last word.
TEST_F(PhysicsTest, ARetaggedObjectMeetsWhatItAlreadyOverlaps) {
    GameObject& ship = Make("Player", {0, 0}, true, "Cube");
    GameObject& crate = Make("Crate", {0.3f, 0}, true);
    Make("Cube", {50, 50}, /*dynamic=*/false);  // keeps the tag known
    // Each side also touches something it reacts to, so both stay in Box2D's world.
    Make("Enemy", {-0.5f, 0}, false, "Player");
    Make("Enemy", {0.8f, 0}, false, "Crate");
    Frame();
    Frame();
    ASSERT_EQ(HitsOf(ship).tags, std::vector<std::string>{"Enemy"});
    crate.setTag("Cube");
    Frame();
    EXPECT_EQ(HitsOf(ship).tags, (std::vector<std::string>{"Enemy", "Cube"}));
}

TEST_F(PhysicsTest, ObjectsWithoutBehavioursMakeNoContact) {
    GameObject& a = GameObject::Create("a");
    a.AddComponent<Body2D>();
    a.AddComponent<CircleCollider2D>();
    GameObject& b = GameObject::Create("b");
    b.AddComponent<CircleCollider2D>();
    Frame();
    EXPECT_EQ(Physics::ContactCount(), 0u);
}

TEST_F(PhysicsTest, StaticPairsMakeNoContact) {
    GameObject& a = Make("a", {0, 0}, /*dynamic=*/false, "b");
    GameObject& b = Make("b", {0, 0}, /*dynamic=*/false, "a");
    Frame();
    EXPECT_EQ(Physics::ContactCount(), 0u);
    EXPECT_TRUE(HitsOf(a).tags.empty());
    EXPECT_TRUE(HitsOf(b).tags.empty());
}

// --- bodies and colliders ---

TEST_F(PhysicsTest, ColliderAttachesToItsObjectsBodyInEitherOrder) {
    struct Case {
        const char* name;
        bool bodyFirst;
        bool viaTemplate;
    };
    const Case cases[] = {
        {"body then collider, live", true, false},
        {"collider then body, live", false, false},
        {"body then collider, template", true, true},
        {"collider then body, template", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        auto build = [&](GameObject& g) {
            if (c.bodyFirst) g.AddComponent<Body2D>();
            g.AddComponent<CircleCollider2D>();
            if (!c.bodyFirst) g.AddComponent<Body2D>();
        };
        GameObject* go = nullptr;
        if (c.viaTemplate) {
            go = &Spawn(Template("t", {}, build));
        } else {
            go = &GameObject::Create("t");
            build(*go);
        }
        EXPECT_EQ(Physics::BodyCount(), 1u);
        EXPECT_EQ(go->GetComponent<CircleCollider2D>()->attachedBody(), go->GetComponent<Body2D>());
    }
}

TEST_F(PhysicsTest, DisabledBodyLeavesItsCollidersOnStaticBodies) {
    GameObject& zone = Make("Cube", {0, 0});
    Body2D& rb = *zone.GetComponent<Body2D>();
    auto& collider = *zone.GetComponent<CircleCollider2D>();
    rb.setEnabled(false);
    EXPECT_EQ(collider.attachedBody(), nullptr);
    EXPECT_EQ(Physics::BodyCount(), 1u);
    GameObject& ship = Make("Player", {0.3f, 0}, true, "Cube");
    Frame();
    EXPECT_EQ(HitsOf(ship).tags, std::vector<std::string>{"Cube"});
    rb.setEnabled(true);
    EXPECT_EQ(collider.attachedBody(), &rb);
    EXPECT_EQ(Physics::BodyCount(), 2u);
}

TEST_F(PhysicsTest, BodiesLiveWhileTheirObjectsAreActive) {
    GameObject& a = Make("a", {0, 0});
    Make("b", {5, 0}, /*dynamic=*/false);
    EXPECT_EQ(Physics::BodyCount(), 2u);
    a.SetActive(false);
    EXPECT_EQ(Physics::BodyCount(), 1u);
    a.SetActive(true);
    EXPECT_EQ(Physics::BodyCount(), 2u);
    Destroy(a);
    Frame();
    EXPECT_EQ(Physics::BodyCount(), 1u);
    Runtime::Reset();
    EXPECT_EQ(Physics::BodyCount(), 0u);
}

TEST_F(PhysicsTest, ResetWithLiveObjectsForgetsTheirBodies) {
    GameObject& a = Make("a", {0, 0}, true, "b");
    GameObject& b = Make("b", {0, 0}, /*dynamic=*/false);
    Physics::Reset();
    EXPECT_EQ(Physics::BodyCount(), 0u);
    EXPECT_EQ(a.GetComponent<Body2D>()->nativeBody(), nullptr);
    // Re-enabled parts build fresh bodies; the stale ones are never touched.
    a.SetActive(false);
    a.SetActive(true);
    auto& collider = *b.GetComponent<CircleCollider2D>();
    collider.setEnabled(false);
    collider.setEnabled(true);
    EXPECT_EQ(Physics::BodyCount(), 2u);
    Frame();
    EXPECT_EQ(HitsOf(a).tags, std::vector<std::string>{"b"});
}

TEST_F(PhysicsTest, BadColliderSizeIsLoggedAndClamped) {
    GameObject& go = GameObject::Create("crate");
    go.AddComponent<BoxCollider2D>(Vec2{0, -1});
    go.AddComponent<CircleCollider2D>(std::nanf(""));
    EXPECT_TRUE(Logged("physics: the width of the collider on 'crate' must be a positive"));
    EXPECT_TRUE(Logged("physics: the radius of the collider on 'crate' must be a positive"));
    EXPECT_EQ(Physics::BodyCount(), 2u);
    Frame();
}

}  // namespace
}  // namespace sv
