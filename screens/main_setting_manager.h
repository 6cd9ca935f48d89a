#pragma once
// MainSettingManager: the pause panel of a game: resume, music on/off, music volume, and back
// to the start menu through the Main scene's loading bar.

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"
#include "screens/mian_progress_bar.h"

namespace sv {

class MainSettingManager final : public Behaviour {
  public:
    Ref<Button> returnBtn;
    Ref<Toggle> bgSoundToggle;  // on: the music is stopped
    Ref<Slider> musicSlider;    // 0 silent to 1 full
    Ref<Button> returnStartBtn;
    Ref<MianProgressBar> mb;

    void OnReturnButtonOnClick();
    void OpenOrCloseBgMusic(bool isOn);
    void OnSliderOnClick(float num);
    void OnReturnStartBtnClick();

  private:
    void Start() override;
};

}  // namespace sv
