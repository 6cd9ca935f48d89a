/*
 * Finds the exit confirmation's two buttons, then wires one to the menu and the other to quitting.
 */
#include "screens/out_manager.h"

#include "platform/core/application.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv {

void OutManager::Start() {
    // The fields must be filled before the listeners are added through them. The search is tied to
    // this panel's own object.
    returnBtn = screens::ChildButton(gameObject(), "ReturnBtn");
    exitBtn = screens::ChildButton(gameObject(), "ExitBtn");
    returnBtn->onClick.AddListener(screens::Handler(*this, &OutManager::OnReturnButtonOnClick));
    exitBtn->onClick.AddListener(screens::Handler(*this, &OutManager::OnExitButtonOnClick));
}

void OutManager::OnReturnButtonOnClick() {
    UIManage::_instance->ShowStartmanager();
    dissAudio->Play();
}

void OutManager::OnExitButtonOnClick() {
    Application::Quit();
    dissAudio->Play();
}

}  // namespace sv
