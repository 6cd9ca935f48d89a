#include "content/game_setup.h"

#include "content/autoplay.h"
#include "content/main_scene.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/selected_ship.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace sv::content {
namespace {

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
    }
    w.Set("playerIndex", SelectedShip::playerIndex);
}

}  // namespace

AppHooks Setup() {
    SceneManager::Register("Start", {nullptr, [](Scene&) {}});
    SceneManager::Register("Main", {PrepareMainScene, BuildMainScene});
    AppHooks hooks;
    hooks.firstScene = "Start";
    hooks.configure = [](const AppOptions& o) {
        SelectedShip::playerIndex = o.ship - 1;
        ResetAutoplay();
    };
    hooks.snapshot = Snapshot;
    hooks.autoplay = AutoplayStep;
    return hooks;
}

}  // namespace sv::content
