#include "screens/main_back.h"

#include "game/main_ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/main_game_over_manager.h"
#include "screens/main_out_manager.h"
#include "screens/main_setting_manager.h"
#include "screens/mainmanager.h"

namespace sv {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeSelf();
}

// The behaviour on a panel, whose handler Back calls as the panel's own button would.
template <class T>
T& On(const Ref<GameObject>& panel) {
    T* t = panel ? panel->GetComponent<T>() : nullptr;
    if (!t) throw NullRefError("MainBack: an in-game panel is missing its behaviour");
    return *t;
}

}  // namespace

MainBack::Screen MainBack::Current() {
    const MainUIController& hud = *MainUIController::_instance;
    if (Shown(hud.mainProgressBar)) return Screen::Leaving;
    if (Shown(hud.panelLoding)) return Screen::WaitingForAdvert;
    if (Shown(hud.mainOutManager)) return Screen::ConfirmingExit;
    if (Shown(hud.mainGameoverManager)) return Screen::GameOver;
    if (Shown(hud.mainSettingManager)) return Screen::Paused;
    return Screen::Playing;
}

void MainBack::Update() {
    if (!Input::GetBackDown() || !MainUIController::_instance) return;
    const MainUIController& hud = *MainUIController::_instance;
    switch (Current()) {
        case Screen::Playing:
            On<Mainmanager>(hud.mianManager).OnSettingButtonClick();
            break;
        case Screen::Paused:
            On<MainSettingManager>(hud.mainSettingManager).OnReturnButtonOnClick();
            break;
        case Screen::GameOver:
            On<MainGameOverManager>(hud.mainGameoverManager).OnExitButtomClick();
            break;
        case Screen::ConfirmingExit:
            On<MainOutManager>(hud.mainOutManager).OnReturnButtonOnClick();
            break;
        case Screen::Leaving:
        case Screen::WaitingForAdvert:
            break;
    }
}

}  // namespace sv
