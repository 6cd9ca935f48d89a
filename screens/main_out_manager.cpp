/*
 * Finds the confirmation's two buttons, then wires one to the game-over panel and the other to
 * quitting.
 */
#include "screens/main_out_manager.h"

#include "game/main_ui_controller.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "screens/wiring.h"

namespace sv {

void MainOutManager::Start() {
    // Both lookups must come before AddListener, which goes through these fields, and both objects
    // must be active when Start runs.
    returnBtn = screens::ActiveButton("OutReturnBtn");
    exitBtn = screens::ActiveButton("OutExitBtn");
    returnBtn->onClick.AddListener(screens::Handler(*this, &MainOutManager::OnReturnButtonOnClick));
    exitBtn->onClick.AddListener(screens::Handler(*this, &MainOutManager::OnExitButtonOnClick));
}

void MainOutManager::OnReturnButtonOnClick() {
    // The reverse of the swap in MainGameOverManager::OnExitButtomClick.
    MainUIController::_instance->ShowMainOutManager(false);
    MainUIController::_instance->ShowMainGameOverManager(true);
    dissAudio->Play();
}

void MainOutManager::OnExitButtonOnClick() {
    Application::Quit();
    dissAudio->Play();
    Time::setTimeScale(1);
}

}  // namespace sv
