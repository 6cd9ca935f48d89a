/*
 * Connects the pause panel's controls to the running game. The toggle and slider pass their values
 * on to MainUIController, while the two buttons either resume the game or start the bar that
 * leaves it.
 */
#include "screens/main_setting_manager.h"

#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "platform/core/time.h"
#include "screens/wiring.h"

namespace sv {

void MainSettingManager::Start() {
    using screens::Handler;
    returnBtn->onClick.AddListener(Handler(*this, &MainSettingManager::OnReturnButtonOnClick));
    bgSoundToggle->onValueChanged.AddListener(
        Handler(*this, &MainSettingManager::OpenOrCloseBgMusic));
    musicSlider->onValueChanged.AddListener(Handler(*this, &MainSettingManager::OnSliderOnClick));
    returnStartBtn->onClick.AddListener(Handler(*this, &MainSettingManager::OnReturnStartBtnClick));
}

// Undoes Mainmanager::OnSettingButtonClick, which cleared isInItEnemy and set the time scale to 0.
// A change to one of the two needs its counterpart in the other.
void MainSettingManager::OnReturnButtonOnClick() {
    MainUIController::_instance->ShowMainManager(true);
    MainUIController::_instance->ShowMainSettingManager(false);
    GameManager::_instance->isInItEnemy = true;
    Time::setTimeScale(1);
}

void MainSettingManager::OpenOrCloseBgMusic(bool isOn) {
    if (isOn)
        MainUIController::_instance->StopMusic();
    else
        MainUIController::_instance->PlayerMusic();
}

// The slider has already clamped num to its minValue and maxValue.
void MainSettingManager::OnSliderOnClick(float num) {
    MainUIController::_instance->MinMaxMusic(num);
}

void MainSettingManager::OnReturnStartBtnClick() {
    MainUIController::_instance->ShowMainProgressBar();
    // A second click while the load is pending has no effect, as the bar ignores repeated calls.
    mb->ShowProgressBar(5);
    Time::setTimeScale(1);
}

}  // namespace sv
