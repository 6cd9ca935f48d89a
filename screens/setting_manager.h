#pragma once
// SettingManager: the Start scene's settings panel: music on/off, music volume, return.

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class SettingManager final : public Behaviour {
  public:
    Ref<Button> returnBtn;
    Ref<Toggle> bgSoundToggle;  // on: the music is stopped
    Ref<Slider> musicSlider;    // 0 silent to 1 full

    void OnReturnButtonOnClick();
    void OpenOrCloseBgMusic(bool isOn);
    void OnSliderOnClick(float num);

  private:
    void Start() override;
};

}  // namespace sv
