/*
 * Serves the two buttons of the game-over panel. One starts the loading bar that leaves the game,
 * the other swaps this panel for the exit confirmation.
 */
#include "screens/main_game_over_manager.h"

#include "ads/ad_manager.h"
#include "game/main_ui_controller.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "screens/wiring.h"

namespace sv {

void MainGameOverManager::Start() {
    returnBtn->onClick.AddListener(
        screens::Handler(*this, &MainGameOverManager::OnReturnButtonClick));
    exitBtn->onClick.AddListener(screens::Handler(*this, &MainGameOverManager::OnExitButtomClick));
}

void MainGameOverManager::OnReturnButtonClick() {
    AdManager::Instance().HideAdBanner();
    Time::setTimeScale(1);
    Log::Info("点击了再来一局");
    // Show the bar before starting it: its load task needs an active object.
    MainUIController::_instance->ShowMainProgressBar();
    mb->ShowProgressBar(5);
    Log::Info("归伶");
    dissAudio->Play();
}

void MainGameOverManager::OnExitButtomClick() {
    // For a moment both panels may be shown; MainBack tests the confirmation first, so it still
    // gives the right screen.
    MainUIController::_instance->ShowMainOutManager(true);
    MainUIController::_instance->ShowMainGameOverManager(false);
    Log::Info("点击了退出游戏");
    dissAudio->Play();
}

}  // namespace sv
