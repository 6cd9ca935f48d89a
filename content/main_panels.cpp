#include "content/main_panels.h"

#include "content/art/art.h"
#include "content/sounds/sounds.h"
#include "content/ui_kit.h"
#include "game/damage_feedback.h"
#include "game/main_ui_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "screens/main_game_over_manager.h"
#include "screens/main_out_manager.h"
#include "screens/main_setting_manager.h"
#include "screens/mainmanager.h"
#include "screens/mian_progress_bar.h"
#include "screens/wiring.h"

namespace sv::content {
namespace {

using namespace ui;
using screens::Handler;

const Color32 kTitleTop{255, 240, 170, 255};
const Color32 kTitleBottom{255, 120, 60, 255};
const Color kOverlay{0.0f, 0.02f, 0.08f, 0.7f};
// Dark enough that the button bar beneath reads as out of reach (the dimmer also blocks it).
const Color kCover{0.0f, 0.02f, 0.08f, 0.82f};

// A small "AD" tag on the lower edge of a button that plays an advert.
void AdvertBadge(GameObject& button) {
    GameObject& badge = Node(button, "AdBadge", Anchor::BottomCenter, {0, -2}, {58, 26});
    badge.AddComponent<Image>(art::HpReadout()).raycastTarget = false;
    Label(badge, "Label", "AD", 20, Anchor::Center, {0, 0}, {58, 26}, kGold,
          TextAnchor::MiddleCenter, true);
}

// The in-game button bar down the right edge, below the score: pause, then the two rewards.
GameObject& BuildButtonBar(GameObject& canvas) {
    GameObject& bar = Fill(canvas, "MainManager");
    auto& mm = bar.AddComponent<Mainmanager>();
    mm.settingBtn =
        IconButton(bar, "MainSettingBtn", art::IconSettings(), Anchor::TopRight, {-66, -160}, 100);
    Button& doubleScore = IconButton(bar, "DoubleScoreBtn", art::IconDoubleScore(),
                                     Anchor::TopRight, {-66, -280}, 100);
    doubleScore.onClick.AddListener(Handler(mm, &Mainmanager::OnScoreButtonAdClick));
    Button& shield =
        IconButton(bar, "ShieldBtn", art::IconShield(), Anchor::TopRight, {-66, -400}, 100);
    shield.onClick.AddListener(Handler(mm, &Mainmanager::OnDunButtonClick));
    // What they trade for is an advert, and says so (as advert policies ask of rewarded ones).
    for (Button* b : {&doubleScore, &shield})
        AdvertBadge(b->gameObject());
    // The arrows and the d-pad steer the ship here, so the bar is the pointer's alone; keys and
    // pads pause with Back.
    for (Button* b : {mm.settingBtn.get(), &doubleScore, &shield})
        b->navigable = false;
    // Beside the score, shown once double score is on for the rest of the game.
    GameObject& doublePre = Node(bar, "DoublePre", Anchor::TopRight, {-240, -118}, {150, 44});
    GradientLabel(doublePre, "Label", "SCORE x2", 28, Anchor::Center, {0, 0}, {150, 44},
                  {255, 250, 200, 255}, {255, 170, 40, 255});
    doublePre.SetActive(false);
    mm.doublePre = doublePre;
    return bar;
}

MainSettingManager& BuildSettings(GameObject& canvas, float musicVolume) {
    GameObject& panel = Fill(canvas, "MainSettingManager");
    Dimmer(panel, "Dim", kOverlay);
    Panel(panel, "Box", Anchor::Center, {0, 0}, {600, 780});
    GradientLabel(panel, "Title", "PAUSED", 64, Anchor::Center, {0, 310}, {540, 90}, kTitleTop,
                  kTitleBottom);
    auto& settings = panel.AddComponent<MainSettingManager>();
    settings.returnBtn = MakeButton(panel, "ResumeBtn", "RESUME", Anchor::Center, {0, 195},
                                    {420, 104}, art::IconPlay(), 40);
    settings.returnBtn->primary = true;  // a game controller's A resumes
    settings.bgSoundToggle =
        MakeToggle(panel, "MainMusicToggle", "Mute music", Anchor::Center, {0, 80}, false);
    // The red edge of a hit, for players who would rather not see it (kept between games).
    MakeToggle(panel, "DamageFlashToggle", "Flash on hits", Anchor::Center, {0, -5},
               DamageFeedback::screenFlash())
        .onValueChanged.AddListener([](bool on) { DamageFeedback::SetScreenFlash(on); });
    settings.musicSlider = MakeSlider(panel, "MainMusicSlider", "Music volume", Anchor::Center,
                                      {0, -125}, musicVolume);
    settings.returnStartBtn =
        MakeButton(panel, "BackToStartBtn", "MENU", Anchor::Center, {0, -275}, {420, 104}, {}, 40);
    return settings;
}

}  // namespace

void BuildMainPanels(GameObject& canvas, MainUIController& hud) {
    // Each panel's click sound on an object that stays active while the panels come and go.
    GameObject& sounds = canvas.AddChild("PanelSounds");
    AudioSource& overClick = sounds.AddComponent<AudioSource>(sounds::Click());
    AudioSource& outClick = sounds.AddComponent<AudioSource>(sounds::Click());

    hud.mianManager = BuildButtonBar(canvas);

    const float musicVolume = hud.bgMisic ? hud.bgMisic->volume() : 1.0f;
    MainSettingManager& settings = BuildSettings(canvas, musicVolume);
    hud.mainSettingManager = settings.gameObject();

    GameObject& over = Fill(canvas, "MainGameOverManager");
    Dimmer(over, "Dim", kCover);
    Panel(over, "Panel", Anchor::Center, {0, 40}, {580, 760});
    GradientLabel(over, "Title", "GAME OVER", 68, Anchor::Center, {0, 330}, {540, 90}, kTitleTop,
                  kTitleBottom);
    Label(over, "ScoreCaption", "SCORE", 30, Anchor::Center, {0, 240}, {400, 40}, kAccent);
    GradientLabel(over, "ScoreText", "0", 80, Anchor::Center, {0, 176}, {440, 90},
                  {255, 255, 255, 255}, {90, 220, 255, 255});
    Label(over, "BestCaption", "BEST", 30, Anchor::Center, {0, 96}, {400, 40}, kGold);
    hud.MaxScoreText = GradientLabel(over, "MaxScoreText", "0", 60, Anchor::Center, {0, 40},
                                     {440, 72}, {255, 245, 190, 255}, {255, 170, 40, 255});
    auto& overManager = over.AddComponent<MainGameOverManager>();
    overManager.returnBtn =
        MakeButton(over, "GameOverReturnBtn", "MENU", Anchor::Center, {0, -90}, {420, 104}, {}, 40);
    overManager.returnBtn->primary = true;
    overManager.exitBtn =
        MakeButton(over, "GameOverExitBtn", "EXIT", Anchor::Center, {0, -220}, {420, 104}, {}, 40);
    overManager.dissAudio = overClick;
    hud.mainGameoverManager = over;

    GameObject& out = Fill(canvas, "MainOutManager");
    Dimmer(out, "Dim", kCover);
    Panel(out, "Panel", Anchor::Center, {0, 0}, {620, 420});
    GradientLabel(out, "Title", kQuitTitle, 56, Anchor::Center, {0, 110}, {580, 80}, kTitleTop,
                  kTitleBottom);
    QuitQuestion(out, "OutReturnBtn", "OutExitBtn");
    out.AddComponent<MainOutManager>().dissAudio = outClick;
    hud.mainOutManager = out;

    // After the game-over panel, so that it draws above it while "Start" loads.
    GameObject& progress = Fill(canvas, "MainProgressBar");
    Dimmer(progress, "Dim", {0, 0.02f, 0.08f, 0.97f});
    GradientLabel(progress, "Title", "LOADING", 64, Anchor::Center, {0, 120}, {600, 90},
                  {255, 250, 215, 255}, {80, 200, 255, 255});
    auto& bar = progress.AddComponent<MianProgressBar>();
    bar.progressSlider =
        ProgressSlider(progress, "MainProgressSlider", Anchor::Center, {0, 0}, {560, 44});
    bar.ProgressSliderText = Label(progress, "MainProgressText", "0%", 44, Anchor::Center, {0, -80},
                                   {300, 60}, kText, TextAnchor::MiddleCenter, true);
    hud.mainProgressBar = progress;
    settings.mb = bar;
    overManager.mb = bar;

    GameObject& cover = Fill(canvas, "PanelLoding");
    Dimmer(cover, "Dim", {0, 0, 0, 0.75f});
    Label(cover, "Label", "LOADING...", 44, Anchor::Center, {0, 0}, {500, 80}, kText);
    cover.SetActive(false);
    hud.panelLoding = cover;
}

}  // namespace sv::content
