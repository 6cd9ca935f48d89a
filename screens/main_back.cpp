/*
 * Turns a Back press into the call that the visible panel's own button makes. Update asks Current
 * which screen is on top, then runs that panel's handler, so buttons and Back share one path. No
 * screen state is kept here: it is read from the panels at each press.
 */
#include "screens/main_back.h"

#include "game/main_ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/main_game_over_manager.h"
#include "screens/main_out_manager.h"
#include "screens/main_setting_manager.h"
#include "screens/mainmanager.h"
#include "screens/wiring.h"

namespace sv {

using screens::PanelBehaviour;
using screens::Shown;

// Callers must check that MainUIController::_instance is set, since it is dereferenced at once.
// The order of the tests settles overlaps: leaving from the settings panel shows the loading bar
// without hiding that panel, and the answer must then be Leaving, not Paused.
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
            PanelBehaviour<Mainmanager>(hud.mianManager, "MainBack").OnSettingButtonClick();
            break;
        case Screen::Paused:
            PanelBehaviour<MainSettingManager>(hud.mainSettingManager, "MainBack")
                .OnReturnButtonOnClick();
            break;
        case Screen::GameOver:
            PanelBehaviour<MainGameOverManager>(hud.mainGameoverManager, "MainBack")
                .OnExitButtomClick();
            break;
        case Screen::ConfirmingExit:
            PanelBehaviour<MainOutManager>(hud.mainOutManager, "MainBack").OnReturnButtonOnClick();
            break;
        // Running a panel's handler here could set the time scale back to 1 under the advert's
        // cover.
        case Screen::Leaving:
        case Screen::WaitingForAdvert:
            break;
    }
}

}  // namespace sv
