/*
 * Turns a Back press in the start scene into the call that the visible panel's own button makes.
 * Current reads which panel is shown, and Update passes the press to that panel's handler. Nothing
 * is remembered between presses, so two of them on the menu open the exit confirmation and close
 * it again.
 */
#include "screens/start_back.h"

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/change_manager.h"
#include "screens/out_manager.h"
#include "screens/rank_manager.h"
#include "screens/setting_manager.h"
#include "screens/star_manager.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv {

using screens::PanelBehaviour;
using screens::Shown;

// UIManage::_instance must be set before the call. The first shown panel in this order wins, so
// the loading bar hides whatever is still open beneath it.
StartBack::Screen StartBack::Current() {
    const UIManage& m = *UIManage::_instance;
    if (Shown(m.ProgressBar)) return Screen::Loading;
    if (Shown(m.outManager)) return Screen::ExitConfirmation;
    if (Shown(m.changeManager)) return Screen::ShipSelection;
    if (Shown(m.settingManager)) return Screen::Settings;
    if (Shown(m.rankManager)) return Screen::RankBoard;
    // The menu is the fallback: its own panel is not tested.
    return Screen::Menu;
}

void StartBack::Update() {
    // The instance test guards both the reference below and the one inside Current.
    if (!Input::GetBackDown() || !UIManage::_instance) return;
    const UIManage& m = *UIManage::_instance;
    switch (Current()) {
        case Screen::Menu:
            PanelBehaviour<StarManager>(m.startManager, "StartBack").OnEndButtonOnClick();
            break;
        case Screen::ShipSelection:
            PanelBehaviour<ChangeManager>(m.changeManager, "StartBack").OnReturnButtonClick();
            break;
        case Screen::Settings:
            PanelBehaviour<SettingManager>(m.settingManager, "StartBack").OnReturnButtonOnClick();
            break;
        case Screen::RankBoard:
            PanelBehaviour<RankManager>(m.rankManager, "StartBack").OnReturnButtonOnClick();
            break;
        case Screen::ExitConfirmation:
            PanelBehaviour<OutManager>(m.outManager, "StartBack").OnReturnButtonOnClick();
            break;
        case Screen::Loading:
            break;  // the game is on its way
    }
}

}  // namespace sv
