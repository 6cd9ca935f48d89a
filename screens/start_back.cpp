#include "screens/start_back.h"

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/change_manager.h"
#include "screens/out_manager.h"
#include "screens/setting_manager.h"
#include "screens/star_manager.h"
#include "screens/ui_manage.h"

namespace sv {
namespace {

bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeSelf();
}

// The behaviour on a panel, whose handler Back calls as the panel's own button would.
template <class T>
T& On(const Ref<GameObject>& panel) {
    T* t = panel ? panel->GetComponent<T>() : nullptr;
    if (!t) throw NullRefError("StartBack: a panel of the menu is missing its behaviour");
    return *t;
}

}  // namespace

StartBack::Screen StartBack::Current() {
    const UIManage& m = *UIManage::_instance;
    if (Shown(m.ProgressBar)) return Screen::Loading;
    if (Shown(m.outManager)) return Screen::ExitConfirmation;
    if (Shown(m.changeManager)) return Screen::ShipSelection;
    if (Shown(m.settingManager)) return Screen::Settings;
    return Screen::Menu;
}

void StartBack::Update() {
    if (!Input::GetBackDown() || !UIManage::_instance) return;
    const UIManage& m = *UIManage::_instance;
    switch (Current()) {
        case Screen::Menu:
            On<StarManager>(m.startManager).OnEndButtonOnClick();
            break;
        case Screen::ShipSelection:
            On<ChangeManager>(m.changeManager).OnReturnButtonClick();
            break;
        case Screen::Settings:
            On<SettingManager>(m.settingManager).OnReturnButtonOnClick();
            break;
        case Screen::ExitConfirmation:
            On<OutManager>(m.outManager).OnReturnButtonOnClick();
            break;
        case Screen::Loading:
            break;  // the game is on its way
    }
}

}  // namespace sv
