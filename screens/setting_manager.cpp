/*
 * Connects the settings panel's controls to UIManage, which carries out the music changes and the
 * return to the menu.
 */
#include "screens/setting_manager.h"

#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv {

void SettingManager::Start() {
    using screens::Handler;
    returnBtn->onClick.AddListener(Handler(*this, &SettingManager::OnReturnButtonOnClick));
    bgSoundToggle->onValueChanged.AddListener(Handler(*this, &SettingManager::OpenOrCloseBgMusic));
    musicSlider->onValueChanged.AddListener(Handler(*this, &SettingManager::OnSliderOnClick));
}

void SettingManager::OnReturnButtonOnClick() {
    UIManage::_instance->ShowStartmanager();
}

// Runs only when the toggle's value changes, since Toggle::setIsOn returns early on an equal
// value.
void SettingManager::OpenOrCloseBgMusic(bool isOn) {
    if (isOn)
        UIManage::_instance->StopMusic();
    else
        UIManage::_instance->PlayerMusic();
}

// Slider::SetValueWithoutNotify moves the slider without reaching this handler.
void SettingManager::OnSliderOnClick(float num) {
    UIManage::_instance->MinMaxMusic(num);
}

}  // namespace sv
