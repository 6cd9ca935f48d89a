// The object model and the frame: lifecycle order, references, destruction, activation,
// templates and queries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/behaviour.h"
#include "platform/core/first_frame.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sv {
namespace {

// The one log that ties these tests together: Recorder hooks append to it from inside the runtime,
// and a test then compares the whole sequence, so both missing and extra calls show. Being global,
// it outlives the objects that wrote to it, which lets OnDestroy be checked too. Tests interested
// in a later phase clear it midway.
std::vector<std::string> g_calls;

// Records every hook it receives as "name.Hook".
class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    // Set by a test after AddComponent returns, in time for the first Update, which comes with the
    // next frame.
    bool throwInUpdate = false;

  private:
    void Awake() override { g_calls.push_back(id_ + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id_ + ".OnEnable"); }
    void Start() override { g_calls.push_back(id_ + ".Start"); }
    void Update() override {
        g_calls.push_back(id_ + ".Update");
        // The call is recorded before the throw, so a failing Update still shows up in g_calls.
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void OnDisable() override { g_calls.push_back(id_ + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id_ + ".OnDestroy"); }
    std::string id_;
};

class CoreTest : public ::testing::Test {
  protected:
    // The reset comes first so that any hook calls or log lines it causes are wiped by the two
    // clears after it, and each test starts with both empty.
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
        g_calls.clear();
    }
    void TearDown() override { Runtime::Reset(); }
    // The step is a fixed 1/60 s, and tests that count time rely on it: 30 calls make half a
    // second.
    static void Frame() { RunFrame(1.0f / 60.0f); }
};

// Awake and OnEnable run inside AddComponent, while Start waits for the first frame and comes just
// before the first Update. Start is not repeated when the object is switched off and on again.
TEST_F(CoreTest, LifecycleRunsInOrder) {
    GameObject& go = GameObject::Create("a");
    go.AddComponent<Recorder>("r");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frame();
    Frame();
    go.SetActive(false);
    go.SetActive(true);
    // Destroy only requests the removal: the frame that follows still delivers one more Update,
    // and OnDisable and OnDestroy come after it.
    Destroy(go);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update",
                                                 "r.Update", "r.OnDisable", "r.OnEnable",
                                                 "r.Update", "r.OnDisable", "r.OnDestroy"}));
}

// The hooks wait until the build function has finished and then follow the hierarchy, not the
// order of the calls. "c" is added before "b", yet "b" wakes first because it sits on the root and
// "c" on a child. Each component gets its Awake and OnEnable as a pair before the next one is
// touched.
TEST_F(CoreTest, TemplateSpawnRunsAwakeAndEnableOfEveryComponentBeforeReturning) {
    Template t("enemy", {}, [](GameObject& g) {
        g.AddComponent<Recorder>("a");
        g.AddChild("child").AddComponent<Recorder>("c");
        g.AddComponent<Recorder>("b");
    });
    Spawn(t);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",
                                                 "c.Awake", "c.OnEnable"}));
}

TEST_F(CoreTest, BehaviourSpawnedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        void Update() override {
            // Without the flag the second frame would spawn another object, and its Awake and
            // OnEnable would spoil the checks on the last entry.
            if (!done)
                Spawn(
                    Template("late", {}, [](GameObject& g) { g.AddComponent<Recorder>("late"); }));
            done = true;
        }
        bool done = false;
    };
    GameObject::Create("s").AddComponent<Spawner>();
    Frame();
    // Awake and OnEnable ran within Spawn, but the frame in progress gives the newcomer neither
    // Start nor Update. The second frame adds both, as entries 2 and 3.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    Frame();
    EXPECT_EQ(g_calls.back(), "late.Update");
    EXPECT_EQ(g_calls[2], "late.Start");
}

// Behaviours without an Update of their own leave the update list (and the list is compacted
// once enough have): the others keep their order, a class inheriting its Update still gets
// it, and switching an object or a component off in an Update stops it in that same frame.
TEST_F(CoreTest, UpdatesReachEveryBehaviourWithAnUpdateInCreationOrder) {
    // Two of these go on each of the 120 objects, so 240 behaviours without an Update stand among
    // 121 that have one.
    struct Quiet : Behaviour {};
    // Declares no Update of its own, so a check that looked only at the most derived class would
    // wrongly drop it from the updates.
    struct Inherits : Recorder {
        using Recorder::Recorder;
    };
    // Created before all its targets, so its Update runs ahead of theirs and what it switches off
    // must already miss the current frame.
    struct Switcher : Behaviour {
        GameObject* object = nullptr;
        Behaviour* component = nullptr;
        void Update() override {
            g_calls.push_back("switch.Update");
            if (object) object->SetActive(false);
            if (component) component->setEnabled(false);
            // Both pointers are cleared so the switch happens once; otherwise the next frame would
            // undo the reactivation that the test does by hand.
            object = nullptr;
            component = nullptr;
        }
    };
    std::vector<std::string> order;
    Switcher& switcher = GameObject::Create("switch").AddComponent<Switcher>();
    order.push_back("switch.Update");
    std::vector<GameObject*> objects;
    std::vector<Behaviour*> updating;
    for (int i = 0; i < 120; ++i) {
        GameObject& go = GameObject::Create("o" + std::to_string(i));
        go.AddComponent<Quiet>();
        go.AddComponent<Quiet>();
        const std::string id = "r" + std::to_string(i);
        if (i % 3 == 0)
            updating.push_back(&go.AddComponent<Inherits>(id));
        else
            updating.push_back(&go.AddComponent<Recorder>(id));
        objects.push_back(&go);
        order.push_back(id + ".Update");
    }
    // Runs one frame and returns just its Update entries in order. The filter matters in the first
    // frame, where Start entries are mixed in.
    auto updatesOfAFrame = [] {
        g_calls.clear();
        RunFrame(1.0f / 60.0f);
        std::vector<std::string> updates;
        for (const std::string& c : g_calls)
            if (c.ends_with(".Update")) updates.push_back(c);
        return updates;
    };
    // The first frame is when behaviours without an Update can drop out; the later ones show that
    // the order holds afterwards.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(updatesOfAFrame(), order) << "frame " << frame;

    // One target loses its whole object and the other just its component, so both ways of
    // switching off are covered in a single frame.
    switcher.object = objects[7];
    switcher.component = updating[50];
    std::erase(order, "r7.Update");
    std::erase(order, "r50.Update");
    EXPECT_EQ(updatesOfAFrame(), order);
    objects[7]->SetActive(true);
    updating[50]->setEnabled(true);
    // Entry 0 belongs to the switcher, so r7 sits at 8 and r50 at 51. r7 has to go back first:
    // with it still absent, position 51 would fall after r51. The result also shows that a
    // behaviour switched on again returns to its old place, not to the end.
    order.insert(order.begin() + 8, "r7.Update");
    order.insert(order.begin() + 51, "r50.Update");
    EXPECT_EQ(updatesOfAFrame(), order);
}

// A component added to an inactive object receives no hook at all; Awake is put off until the
// first activation and then runs directly before OnEnable.
TEST_F(CoreTest, InactiveFromTheStartWaitsForAwake) {
    GameObject& parent = GameObject::Create("p");
    GameObject& child = parent.AddChild("c");
    child.SetActive(false);
    child.AddComponent<Recorder>("c");
    EXPECT_TRUE(g_calls.empty());
    child.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(CoreTest, DeactivatingAParentDisablesItsChildren) {
    GameObject& parent = GameObject::Create("p");
    parent.AddChild("c").AddComponent<Recorder>("c");
    // Drops the Awake and OnEnable of the setup, leaving just what the parent's switch causes.
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_FALSE(parent.transform().GetChild(0).gameObject().activeInHierarchy());
    // The child's own flag stays set while its parent is off, which is how it comes back by itself
    // when the parent is switched on.
    EXPECT_TRUE(parent.transform().GetChild(0).gameObject().activeSelf());
    parent.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(CoreTest, RefReadsEmptyOnlyOnceTheDestroyIsApplied) {
    GameObject& go = GameObject::Create("a");
    Recorder& r = go.AddComponent<Recorder>("r");
    Ref<GameObject> obj(go);
    Ref<Recorder> comp(r);
    Destroy(go);
    EXPECT_TRUE(obj);  // still readable until the end of the frame
    EXPECT_EQ(obj->name(), "a");
    Frame();
    EXPECT_FALSE(obj);
    EXPECT_FALSE(comp);
    EXPECT_EQ(obj, nullptr);
    // Following an emptied reference throws an error that can be caught, instead of reading memory
    // that no longer holds the object.
    EXPECT_THROW(obj->name(), NullRefError);
}

TEST_F(CoreTest, RefToAReusedSlotStaysEmpty) {
    Ref<GameObject> old(GameObject::Create("old"));
    Destroy(*old);
    Frame();
    // Several creations make it likely that one takes over the freed slot; the old reference must
    // not mistake the new occupant for its own object.
    for (int i = 0; i < 10; ++i)
        GameObject::Create("new" + std::to_string(i));
    EXPECT_FALSE(old);
}

TEST_F(CoreTest, DestroyRequestedInUpdateKeepsPositionReadableForLaterHandlers) {
    GameObject& target = GameObject::Create("t");
    target.transform().setPosition({1, 2, 3});
    struct Killer : Behaviour {
        Ref<GameObject> target;
        Vec3 seen{};
        void Update() override {
            Destroy(*target);
            // Reads through the reference after the destroy request but within the same Update,
            // when the target must still be whole.
            seen = target->transform().position();
        }
    };
    Killer& k = GameObject::Create("k").AddComponent<Killer>();
    k.target = target;
    Frame();
    EXPECT_EQ(k.seen, Vec3(1, 2, 3));
    EXPECT_FALSE(k.target);
}

TEST_F(CoreTest, DelayedDestroyCountsScaledTime) {
    GameObject& go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    Time::setTimeScale(0);
    // At 1/60 s each, these 120 frames would be two seconds, four times the delay, yet a time
    // scale of zero must let none of it count.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_TRUE(ref);
    // Starts the countdown, and also puts back the normal scale so that later tests do not inherit
    // the stopped clock.
    Time::setTimeScale(1);
    for (int i = 0; i < 29; ++i)
        Frame();
    EXPECT_TRUE(ref);
    Frame();  // 30 frames of 1/60 s: half a second
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, ExceptionEndsOnlyThatCall) {
    GameObject& go = GameObject::Create("a");
    // The failing component is added first, so its exception comes up before "good" has had its
    // turn in the frame.
    go.AddComponent<Recorder>("bad").throwInUpdate = true;
    go.AddComponent<Recorder>("good");
    Frame();
    Frame();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "good.Update"), 2);
    // The exception is not swallowed silently: its text has to appear in a log entry of level
    // Error.
    EXPECT_TRUE(std::any_of(Log::Entries().begin(), Log::Entries().end(), [](const LogEntry& e) {
        return e.level == LogLevel::Error && e.text.find("boom") != std::string::npos;
    }));
}

TEST_F(CoreTest, FindsByNameAndTagOnlyActiveObjects) {
    GameObject& a = GameObject::Create("A");
    a.setTag("Player");
    GameObject& hidden = a.AddChild("Hidden");
    hidden.setTag("Enemy");
    hidden.SetActive(false);
    EXPECT_EQ(GameObject::Find("A"), &a);
    EXPECT_EQ(GameObject::FindWithTag("Player"), &a);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    // A child is found by its parent also when inactive.
    EXPECT_EQ(a.transform().Find("Hidden"), &hidden.transform());
    // The object itself is switched off here, where before it was a child that the searches had to
    // skip.
    a.SetActive(false);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

// The tag index must answer as a walk of the scenes would: active objects only, the active
// scene's roots before the kept scene's, each object before what lies under it, siblings in
// order. A run of changes (new roots and children, activation, retagging, moves between
// parents and to the kept scene, destroys) is checked against such a walk after every step.
void WalkTagged(GameObject& g, int tagId, std::vector<GameObject*>& out) {
    // Returning here skips the whole subtree, which is right because nothing below an inactive
    // object can be active in the hierarchy.
    if (!g.activeInHierarchy()) return;
    // Adding the object before descending gives the order parent first, then each child with all
    // that lies under it.
    if (g.tagId() == tagId) out.push_back(&g);
    for (size_t i = 0; i < g.transform().childCount(); ++i)
        WalkTagged(g.transform().GetChild(i).gameObject(), tagId, out);
}

TEST_F(CoreTest, TagSearchesAnswerInHierarchyOrderThroughEveryKindOfChange) {
    // "Untagged" is never searched for, so retagging can also take an object out of the results,
    // not just move it between them.
    const char* tags[] = {"Enemy", "Shot", "Untagged"};
    // References, not pointers, because the list keeps entries for destroyed objects; those read
    // as null and are passed over by pick.
    std::vector<Ref<GameObject>> made;
    uint32_t seed = 12345;
    // A small generator with a fixed start makes every run take the same steps, so a reported step
    // number can be reproduced. The shift discards the lowest bits, which repeat after short
    // periods in this kind of generator. n must not be zero.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Tries up to eight entries for one that is still alive and may return null, which is why the
    // cases below test g before using it.
    auto pick = [&]() -> GameObject* {
        for (int tries = 0; tries < 8 && !made.empty(); ++tries)
            if (GameObject* g = made[next(static_cast<uint32_t>(made.size()))].get()) return g;
        return nullptr;
    };
    for (int step = 0; step < 400; ++step) {
        GameObject* g = pick();
        // Cases 0 and 1 both create roots, so creation takes up to three of the eight numbers and
        // destruction one, and the population tends to grow.
        switch (next(8)) {
            case 0:
            case 1:
                made.push_back(Ref<GameObject>(GameObject::Create("root")));
                made.back()->setTag(tags[next(3)]);
                break;
            case 2:
                if (g) {
                    made.push_back(Ref<GameObject>(g->AddChild("child")));
                    made.back()->setTag(tags[next(3)]);
                }
                break;
            case 3:
                if (g) g->SetActive(!g->activeSelf());
                break;
            case 4:
                if (g) g->setTag(tags[next(3)]);
                break;
            case 5:
                // The second pick may return g itself or something below it, so SetParent also
                // meets requests that would form a loop. When both exist, half the draws attach
                // and the rest move g to the top level.
                if (GameObject* parent = pick(); g && parent && next(2))
                    g->transform().SetParent(&parent->transform());
                else if (g)
                    g->transform().SetParent(nullptr);
                break;
            case 6:
                // Only objects without a parent are moved to the kept scene, and just one draw in
                // four, so both scenes stay populated.
                if (g && !g->transform().parent() && next(4) == 0) DontDestroyOnLoad(*g);
                break;
            case 7:
                if (g) Destroy(*g);
                // The frame applies the destroy before the comparison below, and it runs even when
                // nothing was picked.
                Frame();
                break;
        }
        for (const char* tag : {"Enemy", "Shot"}) {
            std::vector<GameObject*> want, got;
            Runtime& rt = Runtime::Get();
            // The list order is part of the expectation: results from the active scene must
            // precede those from the kept one.
            for (Scene* scene : {&rt.activeScene(), &rt.persistentScene()})
                for (const auto& root : scene->roots())
                    WalkTagged(*root, Tags::Id(tag), want);
            GameObject::FindGameObjectsWithTag(tag, got);
            // An assertion that ends the test, since later steps build on this state and would
            // only repeat the first mismatch.
            ASSERT_EQ(got, want) << "step " << step << ", tag " << tag;
            // The single search must agree with the first entry of the full one, or be null when
            // there is none.
            ASSERT_EQ(GameObject::FindWithTag(tag), want.empty() ? nullptr : want.front());
        }
    }
}

// Objects come from pools: a spawn after a destroy reuses the memory, and the old handle
// still reads empty while the new one reads the new object.
TEST_F(CoreTest, ARefToAnObjectWhoseMemoryASpawnReusedStaysEmpty) {
    Template shot("Shot", {}, [](GameObject& g) { g.AddComponent<Recorder>("shot"); });
    Ref<GameObject> old(Spawn(shot));
    Ref<Recorder> oldPart(old->GetComponent<Recorder>());
    Destroy(*old);
    Frame();
    // Holding all sixteen keeps them alive together, so each needs its own memory and one is
    // likely to land where the destroyed object was.
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 16; ++i)
        fresh.push_back(Ref<GameObject>(Spawn(shot)));
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldPart);
    for (const Ref<GameObject>& f : fresh) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->name(), "Shot");
        EXPECT_NE(f->GetComponent<Recorder>(), nullptr);
    }
}

// The inactive object is created first, so a search that ignored activation would return its
// component instead.
TEST_F(CoreTest, FindObjectOfTypeSkipsInactive) {
    GameObject& off = GameObject::Create("off");
    off.AddComponent<Recorder>("x");
    off.SetActive(false);
    GameObject& on = GameObject::Create("on");
    Recorder& r = on.AddComponent<Recorder>("y");
    EXPECT_EQ(FindObjectOfType<Recorder>(), &r);
}

TEST_F(CoreTest, SpawnPlacesByTemplatePoseOrGivenPoseOrParent) {
    Template t("t", {{1, 2, 3}, Quat::Euler(0, 0, 90), {2, 2, 2}}, nullptr);
    GameObject& own = Spawn(t);
    EXPECT_EQ(own.transform().position(), Vec3(1, 2, 3));
    // A given pose replaces the template's position and rotation, while the scale of 2 still comes
    // from the template.
    GameObject& at = Spawn(t, {5, 5, 0}, Quat::Identity());
    EXPECT_EQ(at.transform().position(), Vec3(5, 5, 0));
    EXPECT_EQ(at.transform().localScale(), Vec3(2, 2, 2));
    GameObject& parent = GameObject::Create("p");
    parent.transform().setPosition({10, 0, 0});
    // With a parent, the template's pose counts as local: x is 1 under a parent at 10, which gives
    // 11 in the world.
    GameObject& child = Spawn(t, parent.transform());
    EXPECT_EQ(child.transform().parent(), &parent.transform());
    EXPECT_EQ(child.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(child.transform().position(), Vec3(11, 2, 3));
}

TEST_F(CoreTest, AnchoredTemplateTakesTheAnchorsCurrentPose) {
    GameObject& muzzle = GameObject::Create("muzzle");
    // The anchor is set before the muzzle moves, so a pose copied at this point would be the
    // origin and both spawns below would fail.
    Template bullet = Template("bullet", {}, nullptr).AnchoredAt(muzzle.transform());
    muzzle.transform().setPosition({0, 4, 0});
    EXPECT_EQ(Spawn(bullet).transform().position(), Vec3(0, 4, 0));
    muzzle.transform().setPosition({-1, 3, 0});
    EXPECT_EQ(Spawn(bullet).transform().position(), Vec3(-1, 3, 0));
}

TEST_F(CoreTest, DontDestroyOnLoadSurvivesASceneSwitch) {
    Ref<GameObject> kept(GameObject::Create("kept"));
    Ref<GameObject> dropped(GameObject::Create("dropped"));
    DontDestroyOnLoad(*kept);
    // The switch takes effect before the call returns: "dropped" is already empty with no frame in
    // between, and the build function has filled the new scene.
    Runtime::Get().SwitchScene("next", [](Scene& s) { s.Create("fresh"); });
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
    EXPECT_NE(GameObject::Find("fresh"), nullptr);
    EXPECT_EQ(GameObject::Find("kept"), kept.get());
}

TEST_F(CoreTest, SendMessageReachesTheNamedMethod) {
    struct Receiver : Behaviour {
        std::string got;
        Receiver() {
            // The handler is registered under a text name in the constructor, so the component can
            // take messages as soon as it exists.
            AddMessage("OnLogin", [this](const std::string& t) { got = t; });
        }
    };
    Receiver& r = GameObject::Create("UtilCallback").AddComponent<Receiver>();
    // Clearing after the setup means the empty log below speaks for the send alone.
    Log::Clear();
    EXPECT_TRUE(SendMessage("UtilCallback", "OnLogin", "{\"a\":1}"));
    EXPECT_EQ(r.got, "{\"a\":1}");
    EXPECT_TRUE(Log::Entries().empty());
}

// A native SDK cannot be told that nobody took its call: it is dropped with one warning.
TEST_F(CoreTest, SendMessageNobodyTakesIsDroppedWithOneWarning) {
    // This object is active and has a component, but one that registers no messages, which
    // separates a missing receiver from a missing object.
    GameObject::Create("UtilCallback").AddComponent<Recorder>("r");
    GameObject::Create("Hidden").SetActive(false);
    struct Case {
        const char* object;
        const char* method;
        const char* warning;
    };
    const Case cases[] = {
        {"UtilCallback", "Nope", "SendMessage: UtilCallback has no receiver for Nope; dropped"},
        {"Nobody", "OnLogin", "SendMessage: no active object named Nobody; OnLogin dropped"},
        {"Hidden", "OnLogin", "SendMessage: no active object named Hidden; OnLogin dropped"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the size of 1 proves exactly one warning per dropped call.
        Log::Clear();
        EXPECT_FALSE(SendMessage(c.object, c.method, "{}"));
        ASSERT_EQ(Log::Entries().size(), 1u) << c.object;
        EXPECT_EQ(Log::Entries()[0].level, LogLevel::Warning);
        EXPECT_EQ(Log::Entries()[0].text, c.warning);
    }
}

TEST(TransformTest, EulerAnglesRoundTripAndRotateInZxyOrder) {
    struct Case {
        Vec3 euler;
    };
    // Rotations are compared, not angles, because different angle triples can describe the same
    // rotation. For unit quaternions the dot product has magnitude 1 exactly when they agree.
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{0, 0, 180}, Vec3{0, 90, 0}, Vec3{45, 300, 10}}) {
        Vec3 back = Quat::Euler(e).EulerAngles();
        Quat a = Quat::Euler(e), b = Quat::Euler(back);
        // Same rotation (q and -q are the same).
        float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    // For this triple the angles themselves must come back, which also catches axes that were
    // swapped.
    Vec3 e = Quat::Euler(10, 20, 30).EulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
    // 180° about z turns the up axis down; 90° about y turns x into -z.
    Vec3 up = Quat::Euler(0, 0, 180) * Vec3::Up();
    EXPECT_NEAR(up.y, -1, 1e-5);
    Vec3 x = Quat::Euler(0, 90, 0) * Vec3{1, 0, 0};
    EXPECT_NEAR(x.x, 0, 1e-5);
    EXPECT_NEAR(x.z, -1, 1e-5);
}

TEST(TransformTest, TranslateMovesAlongOwnAxes) {
    Runtime::Reset();
    GameObject& go = GameObject::Create("g");
    go.transform().setEulerAngles({0, 0, 180});
    // Turned by 180° about z, the object's own down is the world's up, so y goes from 0 to 1. The
    // same step in world space then brings it back to 0.
    go.transform().Translate(Vec3{0, -1, 0});
    EXPECT_NEAR(go.transform().position().y, 1, 1e-5);
    go.transform().Translate(Vec3{0, -1, 0}, Space::World);
    EXPECT_NEAR(go.transform().position().y, 0, 1e-5);
    EXPECT_EQ(Vec3::MoveTowards({0, 0, 0}, {0, 10, 0}, 3), Vec3(0, 3, 0));
    // Only 1 of the distance is left, less than the step of 3, so the result stops on the target
    // and does not overshoot to 12.
    EXPECT_EQ(Vec3::MoveTowards({0, 9, 0}, {0, 10, 0}, 3), Vec3(0, 10, 0));
    Runtime::Reset();
}

// What waits for the first frame runs at once where none is awaited, in its order once it is
// shown (what it asks for then runs at once), and not at all when the window closes first.
TEST(FirstFrameTest, WaitsOnlyWhileAFrameIsAwaited) {
    std::vector<int> ran;
    FirstFrame::Then([&] { ran.push_back(1); });
    EXPECT_EQ(ran, std::vector<int>{1});
    FirstFrame::Awaited();
    FirstFrame::Then([&] {
        ran.push_back(2);
        // Queued while the waiting calls are being run, so it runs on the spot: 3 comes before 4,
        // although 4 was registered earlier.
        FirstFrame::Then([&] { ran.push_back(3); });
    });
    FirstFrame::Then([&] { ran.push_back(4); });
    EXPECT_EQ(ran, std::vector<int>{1});
    FirstFrame::Shown();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    FirstFrame::Awaited();
    FirstFrame::Then([&] { ran.push_back(5); });
    FirstFrame::Dropped();
    // The dropped call must stay gone even if a frame is reported afterwards; 6 then runs at once
    // because nothing is awaited any more.
    FirstFrame::Shown();
    FirstFrame::Then([&] { ran.push_back(6); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 6}));
}

TEST(RandomTest, RangesIncludeOrExcludeTheirEnds) {
    Random::Seed(7);
    // Whole numbers exclude the upper end, while the float check accepts both ends. Many draws are
    // needed because a wrong end value might turn up only rarely.
    for (int i = 0; i < 200000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        float f = Random::Range(-1.5f, 1.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 1.5f);
    }
    // An empty range yields its start, so callers may pass equal ends.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(42);
    float a = Random::Range(0.0f, 1.0f);
    // Seeding again with the same number must restart the sequence, giving the same first draw.
    Random::Seed(42);
    EXPECT_EQ(a, Random::Range(0.0f, 1.0f));
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST(LogTest, MemorySinkKeepsTheNewestLinesWithinItsBound) {
    Log::Clear();
    // Writes 100001 lines, one more than the bound, so at least the oldest has to go. The size
    // check is an upper limit, which leaves the sink free to drop several at a time.
    for (int i = 0; i <= 100000; ++i)
        Log::Info("line " + std::to_string(i));
    EXPECT_LE(Log::Entries().size(), 100000u);
    EXPECT_EQ(Log::Entries().back().text, "line 100000");
    EXPECT_FALSE(Log::Contains("line 0"));
    EXPECT_TRUE(Log::Contains("line 99999"));
    Log::Clear();
}

}  // namespace
}  // namespace sv
