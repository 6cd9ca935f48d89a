#include "content/game_setup.h"

#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/google_manager.h"
#include "content/art/app_icon.h"
#include "content/art/art.h"
#include "content/art/baked.h"
#include "content/autoplay.h"
#include "content/boot_scene.h"
#include "content/main_scene.h"
#include "content/sounds/sounds.h"
#include "content/start_scene.h"
#include "content/tuning.h"
#include "content/ui_kit.h"
#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/player_move.h"
#include "game/selected_ship.h"
#include "platform/app/window_loop.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/io/assets.h"
#include "platform/io/clipboard.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "screens/change_manager.h"
#include "screens/mainmanager.h"
#include "screens/mian_progress_bar.h"
#include "screens/progress_bar.h"
#include "screens/rank_manager.h"
#include "screens/toast.h"
#include "screens/ui_manage.h"
#include "social/rank_board.h"
#include "social/vek_local.h"

namespace sv::content {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

void PanelState(StateWriter& w, const char* field, const Ref<GameObject>& panel) {
    if (panel) w.Set(std::string("panels.") + field, panel->activeSelf());
}

void LabelText(StateWriter& w, const char* name, const Ref<Text>& label) {
    if (label) w.Set(std::string("labels.") + name, label->text());
}

void Snapshot(StateWriter& w) {
    if (GameManager* gm = GameManager::_instance.get()) {
        w.Set("playerHP", static_cast<double>(gm->playerHP));
        w.Set("bigBossHP", gm->bigBossHP);
        w.Set("isDie", gm->isDie);
        w.Set("isInItEnemy", gm->isInItEnemy);
        w.Set("StartTime", static_cast<double>(gm->StartTime));
    }
    if (MainUIController* hud = MainUIController::_instance.get()) {
        w.Set("myScore", hud->myScore);
        w.Set("bestScore", hud->bestScore);
        w.Set("isDoubleScore", hud->isDoubleScore);
        LabelText(w, "HPText", hud->hpText);
        LabelText(w, "MyScoreText", hud->myScoreText);
        LabelText(w, "ScoreText", hud->scoreText);
        LabelText(w, "MaxScoreText", hud->MaxScoreText);
        PanelState(w, "mianManager", hud->mianManager);
        PanelState(w, "mainSettingManager", hud->mainSettingManager);
        PanelState(w, "mainGameoverManager", hud->mainGameoverManager);
        PanelState(w, "mainOutManager", hud->mainOutManager);
        PanelState(w, "mainProgressBar", hud->mainProgressBar);
        PanelState(w, "panelLoding", hud->panelLoding);
        if (hud->mianManager)
            if (auto* bar = hud->mianManager->GetComponent<Mainmanager>())
                PanelState(w, "doublePre", bar->doublePre);
        if (hud->mainProgressBar)
            if (auto* bar = hud->mainProgressBar->GetComponent<MianProgressBar>())
                LabelText(w, "MainProgressText", bar->ProgressSliderText);
    }
    if (UIManage* menu = UIManage::_instance.get()) {
        PanelState(w, "startManager", menu->startManager);
        PanelState(w, "changeManager", menu->changeManager);
        PanelState(w, "settingManager", menu->settingManager);
        PanelState(w, "outManager", menu->outManager);
        PanelState(w, "ProgressBar", menu->ProgressBar);
        PanelState(w, "rankManager", menu->rankManager);
        // What the rank board panel shows, row by row, while it is open.
        if (Shown(menu->rankManager))
            if (auto* ranks = menu->rankManager->GetComponent<RankManager>()) {
                for (size_t i = 0; i < ranks->rows.size(); ++i)
                    if (Shown(ranks->rows[i].line))
                        w.Set("labels.Rank" + std::to_string(i + 1),
                              ranks->rows[i].rank->text() + " " + ranks->rows[i].score->text() +
                                  " " + ranks->rows[i].ship->text() + " " +
                                  ranks->rows[i].date->text());
                PanelState(w, "rankEmpty", ranks->emptyLine);
            }
        if (menu->ProgressBar)
            if (auto* bar = menu->ProgressBar->GetComponent<ProgressBar>())
                LabelText(w, "ProgressText", bar->ProgressSliderText);
    }
    // The device's rank board as stored, by rank: score, ship, date.
    w.SetObject("ranks");
    int rank = 0;
    for (const RankEntry& e : RankBoard::Read()) {
        const std::string row = "ranks." + std::to_string(++rank);
        w.Set(row + ".score", e.score);
        w.Set(row + ".ship", e.ship);
        w.Set(row + ".date", e.date);
    }
    w.Set("clipboard", Clipboard::Last());
    // The toast's line while one is up; none once it has gone.
    if (Toast* toast = Toast::_instance.get())
        w.Set("labels.Toast", toast->shown() ? toast->label->text() : std::string());
    if (PlayerMove* ship = PlayerMove::_instance.get()) {
        const Vec3 p = ship->transform().position();
        const double xy[] = {p.x, p.y};
        w.SetNumbers("shipPosition", xy);
    } else {
        w.SetNull("shipPosition");
    }
    // Where the things the game places at random are, so that a replay that drifted, or one
    // under another seed, shows even when the counts agree: x, y of each live one in turn.
    for (std::string_view tag : {GameCount::enemy, GameCount::bigEnemy, GameCount::bigboss,
                                 GameCount::ZD, GameCount::food, GameCount::bigshot}) {
        std::vector<double> xy;
        for (GameObject* g : GameObject::FindGameObjectsWithTag(tag)) {
            const Vec3 p = g->transform().position();
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        if (!xy.empty()) w.SetNumbers("positions." + std::string(tag), xy);
    }
    // Each advert unit's last reported state (none without an ad platform).
    if (auto* google = dynamic_cast<const GoogleManager*>(AdManager::Instance().iad.get()))
        for (const auto& [key, state] : google->UnitStates())
            w.SetMember("ads.units", key, AdStateName(state));
    // The ship-selection screen holds the latest choice while "Start" is open.
    ChangeManager* change = ChangeManager::_instance.get();
    w.Set("playerIndex", change ? change->playerIndex : SelectedShip::playerIndex);
}

}  // namespace

void UseBakedAssets() {
    art::UseBakedSprites(Assets::folder() + "/art");
    sounds::UseBakedSounds(Assets::folder() + "/sounds");
}

AppHooks Setup() {
    // Every screen keeps the canvas's shape in any window, letterboxed.
    Screen::SetDesignSize(ui::kCanvasWidth, ui::kCanvasHeight);
    SceneManager::Register(kBootScene, {BootScenePreparation(), BuildBootScene});
    SceneManager::Register("Start", {StartScenePreparation(), BuildStartScene});
    SceneManager::Register("Main", {MainScenePreparation(), BuildMainScene});
    AppHooks hooks;
    hooks.firstScene = kBootScene;
    hooks.configure = [](const AppOptions& o) {
        UseBakedAssets();
        SelectedShip::playerIndex = o.ship - 1;
        ResetAutoplay();
        WindowOptions window = Window::defaults();
        window.minWidth = tuning::kMinimumWindowWidth;
        window.minHeight = tuning::kMinimumWindowHeight;
        // The launcher's icon, as the build baked it.
        if (!o.headless && WindowOptions::kShowsIcon)
            window.icon = art::AppIcon(art::kWindowIconSize).image;
        Window::SetDefaults(std::move(window));
    };
    hooks.snapshot = Snapshot;
    // The title screen's and the menu's sprites, read while the window opens (the boot frame
    // switches to the menu at once), then their background, the costliest of their first
    // frames (its PNG read and scaled to the view), posed once the window's target is known.
    hooks.firstFrameArt = [] {
        for (const auto& step : BootScenePreparation().steps)
            step();
        for (const auto& step : StartSceneArt().steps)
            step();
        Renderer::Prepare(art::Background(0), {1, tuning::kBgSpriteStretch},
                          tuning::kViewHalfHeight);
    };
    // The device's own social service shows its board and its messages in the Start scene.
    VekLocal::showRankBoard = [] {
        if (UIManage::_instance) UIManage::_instance->ShowRankManager();
    };
    VekLocal::notice = [](const std::string& text) { Toast::Show(text); };
    hooks.autoplay = AutoplayStep;
    return hooks;
}

}  // namespace sv::content
