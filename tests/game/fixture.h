/*
 * Gives a gameplay test a fresh world: SetUp clears the process-wide state, Build assembles the
 * objects and wires the controllers to them, and Play also runs the first frame, in which the ship
 * appears. Spawned things come from templates that add to a shared tally as they are built, so a
 * test can ask both how many were made and how many are live. Time moves only when a test runs
 * frames, and contacts can be delivered by hand. Values that the first frame reads must be changed
 * between Build and that frame.
 */
#pragma once
// A small "Main" scene for the gameplay tests: camera, HUD objects and panels, background,
// game controller and the templates it spawns, built from plain test templates (no content/).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "game/add_player_ph_prefabs.h"
#include "game/bg_move.h"
#include "game/big_boss_enemy.h"
#include "game/big_boss_move.h"
#include "game/big_shot_destor.h"
#include "game/big_shot_pref_move.h"
#include "game/enemy_move.h"
#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/player_attack.h"
#include "game/player_move.h"
#include "game/selected_ship.h"
#include "game/shot_destory.h"
#include "game/zd_move.h"
#include "platform/app/frame.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "social/vek_android.h"
#include "social/vek_facade.h"
#include "support/recording_ads.h"

namespace sv::test {

// The phone platform's placeholder social service for one test (the desktop build hands out
// the device's own): every call but one is refused.
class PlaceholderSocial {
  public:
    // The swap returns the service in use until now, which is kept to be put back.
    PlaceholderSocial() : before_(VekFacade::SwapForTests(&android_)) {}
    // The body runs before android_ is destroyed, so the facade is pointed elsewhere while the
    // object still exists.
    ~PlaceholderSocial() { VekFacade::SwapForTests(before_); }
    // A copy would put the old service back a second time, and while the first was still in use.
    PlaceholderSocial(const PlaceholderSocial&) = delete;
    PlaceholderSocial& operator=(const PlaceholderSocial&) = delete;

  private:
    // Declared ahead of before_ so that it is constructed by the time its address goes into the
    // swap; members are initialised in this order.
    VekAndroid android_;
    VekInterface* before_;
};

// A clip with a name and no samples, enough for a test to tell which sound was asked for.
inline AudioClipRef Clip(const std::string& name) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    return c;
}

inline Sprite Square(int pixels = 100) {
    Sprite s;
    s.image = std::make_shared<Bitmap>(pixels, pixels, Color32{255, 255, 255, 255});
    return s;
}

// How many copies of each template have been built, by template name.
inline std::map<std::string, int>& Built() {
    // One map for the whole program, since the function is inline. It counts builds and never goes
    // down when an object dies; SetUp empties it between tests.
    static std::map<std::string, int> built;
    return built;
}

// A template whose copies are counted, tagged `tag`, with a trigger collider, and finished by
// `extra` (the behaviours and bodies of the object under test).
inline Template Counted(const std::string& name, std::string_view tag,
                        std::function<void(GameObject&)> extra = {}, Pose pose = {}) {
    // The builder runs long after this call, so it keeps its own copy of the tag rather than a
    // view of the caller's text.
    std::string t(tag);
    return Template(name, pose, [name, t, extra](GameObject& g) {
        ++Built()[name];
        if (!t.empty()) g.setTag(t);
        g.AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
        // Runs last, so it can rely on the tag and the collider being there. The test is needed
        // because calling an empty std::function throws.
        if (extra) extra(g);
    });
}

// An effect or hint: an empty counted object.
inline Template Effect(const std::string& name) {
    // It gets no tag and no collider, so nothing can touch it; the tally and CountLive are how a
    // test sees it.
    return Template(name, {}, [name](GameObject&) { ++Built()[name]; });
}

// Live objects named `name` in the active scene, children included.
inline int CountLive(const std::string& name) {
    int n = 0;
    // A std::function rather than auto, so that the lambda can call itself for the children.
    // Whether an object is active is not looked at, so hidden ones count too.
    std::function<void(const GameObject&)> visit = [&](const GameObject& g) {
        if (g.name() == name) ++n;
        for (size_t i = 0; i < g.transform().childCount(); ++i)
            visit(g.transform().GetChild(i).gameObject());
    };
    for (const auto& root : Runtime::Get().activeScene().roots())
        visit(*root);
    return n;
}

// The scene objects a test reaches into.
struct MainScene {
    // These pointers own nothing. They are null until Build fills them and must not be used once
    // the runtime has been reset.
    GameManager* gm = nullptr;
    MainUIController* ui = nullptr;
    BgMove* bg = nullptr;
    GameObject* bg1 = nullptr;
    GameObject* bg2 = nullptr;
    GameObject* gameOver = nullptr;
    GameObject* outPanel = nullptr;
    GameObject* bar = nullptr;
    GameObject* settings = nullptr;
    GameObject* progress = nullptr;
    GameObject* cover = nullptr;
    Image* hpBar = nullptr;
    Text* hpText = nullptr;
    Text* myScoreText = nullptr;
    Text* scoreText = nullptr;
    Text* maxScoreText = nullptr;
    AudioSource* music = nullptr;
    AudioSource* click = nullptr;
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The state below is static and outlives a test, so each piece is put back here. The log
        // is cleared after the runtime reset, which drops anything written during it.
        Runtime::Reset();
        Input::Reset();
        Log::Clear();
        Built().clear();
        // A fixed seed makes the random choices the same on every run.
        Random::Seed(7);
        Screen::SetSize(720, 1280);
        std::string id = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have names such as "Case/0"; the slash would be taken for a folder,
        // so the file uses "Case_0".
        for (char& ch : id)
            if (ch == '/') ch = '_';
        prefsPath_ = ::testing::TempDir() + "skyvolley_game_prefs_" + id + ".json";
        // A run that broke off may have left its file behind, and its saved values would leak into
        // this test.
        std::remove(prefsPath_.c_str());
        Prefs::SetPath(prefsPath_);
        Prefs::Unload();
        SelectedShip::playerIndex = 0;
        ads = std::make_shared<RecordingAds>();
        // The manager and the fixture share one object, so a test can inspect through ads what the
        // game asked for.
        AdManager::Instance().iad = ads;
    }
    void TearDown() override {
        // The scene goes first, while the ad service its objects may use is still in place.
        Runtime::Reset();
        AdManager::Instance().iad.reset();
        Prefs::Unload();
        std::remove(prefsPath_.c_str());
    }

    static void Frame(float dt = 1.0f / 60.0f) { RunFrame(dt); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs frames until `seconds` of unscaled time have passed (whole frames of 1/60 s).
    static void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // Delivers a trigger contact to `self` from `other`, as the physics dispatch does.
    static void Contact(GameObject& self, GameObject& other) {
        // Only self is told of the contact; a test that needs both sides calls this twice with the
        // arguments swapped. A failed assertion returns from this helper alone, so the test itself
        // carries on.
        Collider2D* c = other.GetComponent<Collider2D>();
        ASSERT_NE(c, nullptr) << other.name() << " has no collider";
        Runtime::Get().DispatchTriggerEnter(self, *c);
    }

    // An object of the scene bearing `tag` with a collider, to touch things with.
    static GameObject& Toucher(std::string_view tag) {
        // Each call makes another object, even for a tag used before.
        GameObject& g = GameObject::Create("toucher " + std::string(tag));
        g.setTag(tag);
        g.AddComponent<BoxCollider2D>();
        g.transform().setPosition({50, 50, 0});  // far from everything, so physics stays out
        return g;
    }

    // --- templates of the scene ---

    Template ShipTemplate(const std::string& name) {
        // Capturing this means the shot templates and shipAttackTime are read when a ship is
        // built, not when the template is made. Set them before the first frame; a ship already
        // spawned keeps its old values.
        return Counted(name, GameCount::player, [this](GameObject& g) {
            g.AddComponent<SpriteRenderer>(Square());
            g.AddChild("playerEnd");
            GameObject& left = g.AddChild("posLeft");
            GameObject& center = g.AddChild("posCenter");
            GameObject& right = g.AddChild("posRight");
            left.transform().setLocalPosition({-0.5f, 0.5f, 0});
            center.transform().setLocalPosition({0, 0.6f, 0});
            right.transform().setLocalPosition({0.5f, 0.5f, 0});
            auto& pm = g.AddComponent<PlayerMove>();
            pm.playerEffect = Effect("playerEffect");
            // The child was added above under this name; without it Find would have nothing to
            // return here.
            pm.playerEnd = g.transform().Find("playerEnd")->gameObject();
            pm.dun = Effect("shield");
            auto& pa = g.AddComponent<PlayerAttack>();
            pa.posLeft = left;
            pa.posCenter = center;
            pa.posRight = right;
            pa.shotLR = shotTemplate;
            pa.bigShot = bigShotTemplate;
            // With no speed of their own, shots leave the meetings to the test.
            pa.shotSpeed = 0;
            pa.attackTime = shipAttackTime;
            pa.bigShotTimed = 4;
        });
    }

    Template ShotTemplate(bool big) {
        // The flag picks name, tag and behaviour together. The big shot shares its tag with the
        // pickup below, so a tally must go by name: "bigShot" against "bigShotPickup".
        return Counted(big ? "bigShot" : "shot", big ? GameCount::bigshot : GameCount::shot,
                       [big](GameObject& g) {
                           g.AddComponent<Body2D>();
                           if (big) {
                               auto& s = g.AddComponent<BigShotDestor>();
                               s.shotEffect = Effect("shotEffect");
                               s.zdEffect = Effect("zdEffect");
                           } else {
                               auto& s = g.AddComponent<ShotDestory>();
                               s.shotEffect = Effect("shotEffect");
                               s.zdEffect = Effect("zdEffect");
                           }
                       });
    }

    static Template EnemyTemplate(bool withBody = true) {
        return Counted("enemy", GameCount::enemy, [withBody](GameObject& g) {
            // Without a body the enemy still has its tag, collider and behaviour, for tests of
            // contacts where the body matters.
            if (withBody) g.AddComponent<Body2D>();
            auto& e = g.AddComponent<EnemyMove>();
            e.enemySpeed = 0;
            e.enemyEffect = Effect("enemyEffect");
            e.enemyDestorAudio = Clip("enemyBoom");
        });
    }

    static Template BulletTemplate() {
        return Counted("zd", GameCount::ZD, [](GameObject& g) {
            auto& z = g.AddComponent<ZDMove>();
            z.zdEffect = Effect("zdHit");
            z.zdAudio = Clip("zdAudio");
        });
    }

    static Template EscortTemplate() {
        return Counted("escort", GameCount::bigEnemy, [](GameObject& g) {
            g.AddComponent<Body2D>();
            auto& e = g.AddComponent<BigBossEnemy>();
            e.moveSpeed = 0;
            e.enemyEffect = Effect("escortEffect");
            e.enemyDestorAudio = Clip("escortBoom");
        });
    }

    Template BossTemplate() {
        return Counted("boss", GameCount::bigboss, [this](GameObject& g) {
            GameObject& end = g.AddChild("end");
            GameObject& l = g.AddChild("left");
            GameObject& r = g.AddChild("right");
            auto& b = g.AddComponent<BigBossMove>();
            // By default the target is a child of the boss and travels with it. A test that wants
            // a fixed place to fly to sets bossRest before the boss is built, and keeps that
            // object alive.
            b.endPosition =
                bossRest ? Ref<Transform>(bossRest->transform()) : Ref<Transform>(end.transform());
            b.moveSpeed = 1;
            b.bigBossEffect = Effect("bigBossEffect");
            b.qian = Effect("qian");
            b.enemy = EscortTemplate();
            b.leftPos = l.transform();
            b.rightPos = r.transform();
            b.enemydissAudio = Clip("bossHit");
            b.bigEnemyDestorAudio = Clip("bossDie");
            // Each attack has its own name and its own muzzle, so the tally shows which entry of
            // arrayZD was used; entry 2 counts as "zd2", apart from the plain "zd" bullet.
            for (const char* n : {"zd0", "zd1", "zd2", "zd3"}) {
                GameObject& muzzle = g.AddChild(std::string("muzzle ") + n);
                b.arrayZD.push_back(Effect(n).AnchoredAt(muzzle.transform()));
            }
        });
    }

    static Template FoodTemplate() {
        return Counted("food", GameCount::food, [](GameObject& g) {
            g.AddComponent<Body2D>();
            auto& f = g.AddComponent<AddPlayerPHPrefabs>();
            f.foodSpeed = 0;
            f.foodEffect = Effect("foodEffect");
            f.foodDestorAudio = Clip("foodSound");
        });
    }

    static Template BigShotPickupTemplate() {
        // Same tag as a big shot in flight, but with the pickup's behaviour.
        return Counted("bigShotPickup", GameCount::bigshot, [](GameObject& g) {
            g.AddComponent<Body2D>();
            auto& f = g.AddComponent<BigShotPrefMove>();
            f.foodSpeed = 0;
            f.bigShotEffect = Effect("bigShotEffect");
            f.bigShotDestorAudio = Clip("bigShotSound");
        });
    }

    // Builds the scene; the first frame (the controller's Start) has not run yet.
    MainScene& Build() {
        MainScene& s = scene;
        // Made before anything can spawn a ship, because a ship copies both into its attack
        // component as it is built.
        shotTemplate = ShotTemplate(false);
        bigShotTemplate = ShotTemplate(true);

        GameObject& cam = GameObject::Create("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 0, -10});
        cam.AddComponent<Camera>().orthographicSize = 6.4f;

        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>();
        // Bare named children with no component; they stay active unless switched off, as the
        // cover is below.
        auto panel = [&](const char* name) { return &canvas.AddChild(name); };
        // This image and the HP, score and game-over score texts are not handed to any component
        // here, unlike maxScoreText; MainScene keeps them for the test to read.
        s.hpBar = &canvas.AddChild("PlayerHP").AddComponent<Image>();
        s.hpText = &canvas.AddChild("HPText").AddComponent<Text>("100/100");
        s.myScoreText = &canvas.AddChild("MyScoreText").AddComponent<Text>("0");
        s.gameOver = panel("mainGameoverManager");
        s.scoreText = &s.gameOver->AddChild("ScoreText").AddComponent<Text>("");
        s.maxScoreText = &s.gameOver->AddChild("MaxScoreText").AddComponent<Text>("");
        s.outPanel = panel("mainOutManager");
        s.bar = panel("mianManager");
        s.settings = panel("mainSettingManager");
        s.progress = panel("mainProgressBar");
        s.cover = panel("panelLoding");
        s.cover->SetActive(false);

        GameObject& audio = GameObject::Create("Audio");
        GameObject& musicObj = audio.AddChild("bgMisic");
        GameObject& clickObj = audio.AddChild("dissAudio");
        s.music = &musicObj.AddComponent<AudioSource>(Clip("music"));
        s.click = &clickObj.AddComponent<AudioSource>(Clip("click"));

        GameObject& hud = GameObject::Create("MainUIController");
        s.ui = &hud.AddComponent<MainUIController>();
        // Wired by hand, since no content is loaded; a field left out here would stay at its
        // default.
        s.ui->mainGameoverManager = s.gameOver;
        s.ui->mainOutManager = s.outPanel;
        s.ui->mianManager = s.bar;
        s.ui->mainSettingManager = s.settings;
        s.ui->mainProgressBar = s.progress;
        s.ui->panelLoding = s.cover;
        s.ui->MaxScoreText = s.maxScoreText;
        s.ui->bgMisic = s.music;
        s.ui->dissAudio = s.click;

        GameObject& bgRoot = GameObject::Create("BG");
        s.bg1 = &GameObject::Create("bg1");
        s.bg2 = &GameObject::Create("bg2");
        // bg1 keeps the default position, and this piece starts 18.95 above the origin.
        s.bg2->transform().setPosition({0, 18.95f, 0});
        s.bg = &bgRoot.AddComponent<BgMove>();
        s.bg->moveSpeed = 1;
        s.bg->bg1Pref = s.bg1;
        s.bg->bg2Pref = s.bg2;
        // Ten seconds without a step, so shorter tests see a steady speed of 1 unless they change
        // this.
        s.bg->bgTimed = 10;

        GameObject& marker = GameObject::Create("bigBossPos");
        marker.transform().setPosition({0, 4, 0});

        GameObject& gmObj = GameObject::Create("GameManager");
        s.gm = &gmObj.AddComponent<GameManager>();
        GameManager& gm = *s.gm;
        gm.playerHP = 100;
        gm.bigBossHP = 500;
        // Five ships named ship0 to ship4, so the tally tells which one was spawned; SetUp leaves
        // the selected index at 0.
        for (int i = 0; i < 5; ++i)
            gm.arrPlayer.push_back(ShipTemplate("ship" + std::to_string(i)));
        gm.arrenemy = {EnemyTemplate()};
        gm.StartTime = 2;
        gm.timed = 1000;
        gm.bigTimed = 0;
        gm.bigBossEnemy = {BossTemplate()};
        // An object of the scene, not a template, so it has to be created before this line.
        gm.bigBossPos = marker;
        gm.bigBossTime = 1000;
        gm.playerDesyorAudio = Clip("playerDie");
        gm.addHpPlayerPref = FoodTemplate();
        gm.bigShotPref = BigShotPickupTemplate();
        gm.StartGame = Effect("StartGame");
        return s;
    }

    // Builds the scene and runs its first frame: the ship is spawned.
    MainScene& Play() {
        // A test that must alter the controller before its Start calls Build, makes the change and
        // then runs Frame itself.
        Build();
        Frame();
        return scene;
    }

    // Needs a live ship: the found object is dereferenced, so call it after Play and not once the
    // ship is gone.
    GameObject& Ship() { return *GameObject::FindWithTag(GameCount::player); }

    MainScene scene;
    std::shared_ptr<RecordingAds> ads;
    Template shotTemplate, bigShotTemplate;
    float shipAttackTime = 1e9f;  // the ship holds fire unless a test wants shots
    // Read by BossTemplate as each boss is built; null leaves the boss with its own child as
    // target.
    GameObject* bossRest = nullptr;

  private:
    // Kept so that TearDown removes the very file SetUp chose.
    std::string prefsPath_;
};

}  // namespace sv::test

namespace sv::test {

// Sets one bit per tag, at the place its id gives: ids 3 and 5 make 8 | 32 = 40. Repeated tags
// change nothing and an empty list gives 0. The 1 is 64 bits wide so that ids from 32 to 63 work;
// an id must stay below 64.
inline uint64_t MaskOf(std::initializer_list<std::string_view> tags) {
    uint64_t m = 0;
    for (std::string_view t : tags)
        m |= 1ull << Tags::Id(t);
    return m;
}

}  // namespace sv::test
