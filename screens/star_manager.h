#pragma once
// StarManager: the main menu. Start opens ship selection, end the exit confirmation, settings
// the settings panel; share, challenge and rank board go to the social service. While the
// menu is shown it asks for banner "b1" at the top.

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class StarManager final : public Behaviour {
  public:
    Ref<Button> startBtn;
    Ref<Button> endBtn;
    Ref<Button> settingBtn;

    void OnStartButtonOnClick();
    void OnEndButtonOnClick();
    void OnSettingButtonONClick();
    // Bound to their buttons by the scene.
    void OnShareButtonClick();
    void OnChanglleButtonClik();
    void OnRankButtonClick();

  private:
    void OnEnable() override;
    void Start() override;
};

}  // namespace sv
