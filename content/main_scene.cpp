#include "content/main_scene.h"

#include <utility>

#include "content/art/art.h"
#include "content/main_panels.h"
#include "content/sounds/sounds.h"
#include "content/templates.h"
#include "content/tuning.h"
#include "content/ui_kit.h"
#include "game/bg_move.h"
#include "game/damage_feedback.h"
#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/rules.h"
#include "game/text_gradient.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "screens/main_back.h"
#include "screens/pause_on_focus_loss.h"

namespace sv::content {
namespace {

// The loop read by the preparation (on the worker) for the build to take: read from its file,
// a loop lives only while something holds it.
AudioClipRef& PreparedMusic() {
    static AudioClipRef music;
    return music;
}

AudioClipRef TakePreparedMusic() {
    AudioClipRef music = std::exchange(PreparedMusic(), nullptr);
    return music ? music : sounds::GameMusic();
}

void BuildCamera(Scene& scene) {
    GameObject& cam = scene.Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = tuning::kViewHalfHeight;
}

void BuildBackground(Scene& scene) {
    GameObject& root = scene.Create("Background");
    auto piece = [&](const char* name, int index, float y) -> GameObject& {
        GameObject& p = scene.Create(name);
        p.transform().setPosition({0, y, 0});
        GameObject& art = p.AddChild("Sprite");
        art.transform().setLocalPosition({0, -tuning::kBgSpriteDrop, 0});
        art.transform().setLocalScale({1, tuning::kBgSpriteStretch, 1});
        art.AddComponent<SpriteRenderer>(art::Background(index)).sortingOrder = -100;
        return p;
    };
    auto& bg = root.AddComponent<BgMove>();
    bg.moveSpeed = tuning::kBgMoveSpeed;
    bg.bgTimed = tuning::kBgTimed;
    bg.bg1Pref = piece("Bg1", 0, 0);
    bg.bg2Pref = piece("Bg2", 1, tuning::kBgPieceHeight);
}

void BuildCatchZone(Scene& scene) {
    GameObject& cube = scene.Create("Cube");
    cube.setTag(GameCount::cube);
    cube.transform().setPosition({0, tuning::kCatchZoneY, 0});
    cube.AddComponent<BoxCollider2D>(Vec2{20, 1});
}

void BuildGameManager(Scene& scene) {
    GameObject& rest = scene.Create("BossRest");
    rest.transform().setPosition({0, tuning::kBossRestY, 0});
    GameObject& spawn = scene.Create("BossSpawn");
    spawn.transform().setPosition({0, tuning::kBossSpawnY, 0});

    GameObject& go = scene.Create("GameManager");
    go.transform().setPosition({0, 0.6f, 0});  // where the start hint shows
    auto& gm = go.AddComponent<GameManager>();
    gm.playerHP = rules::kMaxHP;    // a game starts at full hit points
    gm.bigBossHP = rules::kBossHP;  // the first boss, like every boss after a reset
    gm.arrPlayer = ShipTemplates();
    gm.arrenemy = EnemyTemplates();
    gm.StartTime = tuning::kStartTime;
    gm.timed = tuning::kTimed;
    gm.bigTimed = tuning::kBigTimed;
    gm.bigBossEnemy = BossTemplates(rest.transform());
    gm.bigBossPos = spawn;
    gm.bigBossTime = tuning::kBigBossTime;
    gm.playerDesyorAudio = sounds::PlayerDeath();
    gm.addHpPlayerPref = HealthPickupTemplate();
    gm.bigShotPref = BigShotPickupTemplate();
    gm.StartGame = StartHintTemplate();
}

// The heads-up display: the hit-point bar and its readout at the top left, the score at the top
// right. The panels come from BuildMainPanels.
void BuildHud(Scene& scene) {
    GameObject& canvas = ui::MakeCanvas(scene, "Canvas");
    // Under everything else on the canvas: the red edge of a hit.
    Image& edge = ui::Fill(canvas, "DamageEdge").AddComponent<Image>(art::DamageEdge());
    edge.raycastTarget = false;
    edge.gameObject().SetActive(false);
    GameObject& hud = ui::Fill(canvas, "Hud");
    GameObject& frame = ui::Node(hud, "HpFrame", Anchor::TopLeft, {24, -34}, {420, 44});
    Image& frameImage = frame.AddComponent<Image>(art::HpBarFrame());
    frameImage.raycastTarget = false;
    GameObject& bar = ui::Node(frame, "PlayerHP", Anchor::Center, {0, 0}, {408, 32});
    Image& fill = bar.AddComponent<Image>(art::HpBarFill());
    fill.fillMethod = FillMethod::Horizontal;
    fill.raycastTarget = false;
    ui::Node(frame, "HPPlate", Anchor::Center, {0, 0}, {156, 30})
        .AddComponent<Image>(art::HpReadout())
        .raycastTarget = false;
    ui::Label(frame, "HPText", "100/100", 26, Anchor::Center, {0, 0}, {408, 40}, ui::kText,
              TextAnchor::MiddleCenter, true);
    Text& score = ui::Label(hud, "MyScoreText", "0", 52, Anchor::TopRight, {-28, -20}, {260, 70},
                            ui::kText, TextAnchor::MiddleRight, true);
    auto& gradient = score.gameObject().AddComponent<TextGradient>();
    gradient.topColor = {255, 255, 255, 255};
    gradient.bottomColor = {90, 220, 255, 255};

    GameObject& controller = scene.Create("MainUIController");
    auto& ui = controller.AddComponent<MainUIController>();
    controller.AddComponent<MainBack>();
    controller.AddComponent<PauseOnFocusLoss>();
    auto& music = controller.AddComponent<AudioSource>(TakePreparedMusic());
    music.loop = true;
    music.playOnAwake = true;
    music.setVolume(0.6f);
    auto& feedback = controller.AddComponent<DamageFeedback>();
    feedback.barFrame = frameImage;
    feedback.edgeGlow = edge;
    feedback.warning = controller.AddComponent<AudioSource>(sounds::HurtWarning());
    auto& click = controller.AddComponent<AudioSource>(sounds::Click());
    ui.bgMisic = music;
    ui.dissAudio = click;
    BuildMainPanels(canvas, ui);
    ui::MakeToast(canvas);
}

}  // namespace

JobSteps MainScenePreparation() {
    std::vector<std::function<void()>> steps = art::PreparationSteps();
    // The two background pieces fill the view from the first frame: made ready for the window
    // while the loading bar runs, as BuildBackground poses them, first (little else is held
    // yet beside what posing them takes). The first is the menu's picture at the menu's
    // height: its copy is kept from there, not posed again.
    for (int i = 1; i >= 0; --i)
        steps.insert(steps.begin(), [i] {
            Renderer::Prepare(art::Background(i), {1, tuning::kBgSpriteStretch},
                              tuning::kViewHalfHeight);
        });
    for (auto& step : sounds::PreparationSteps())
        steps.push_back(std::move(step));
    steps.push_back([] { PreparedMusic() = sounds::GameMusic(); });
    return steps;
}

void BuildMainScene(Scene& scene) {
    BuildCamera(scene);
    BuildBackground(scene);
    BuildCatchZone(scene);
    BuildGameManager(scene);
    BuildHud(scene);
}

}  // namespace sv::content
