#pragma once
// MainGameOverManager: the game-over panel: back to the start menu through the Main scene's
// loading bar, or on to the exit confirmation.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"
#include "screens/mian_progress_bar.h"

namespace sv {

class MainGameOverManager final : public Behaviour {
  public:
    Ref<Button> returnBtn;
    Ref<Button> exitBtn;
    Ref<AudioSource> dissAudio;
    Ref<MianProgressBar> mb;

    void OnReturnButtonClick();
    void OnExitButtomClick();

  private:
    void Start() override;
};

}  // namespace sv
