#pragma once
// MainOutManager: the exit confirmation after a game: back to the game-over panel, or quit.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class MainOutManager final : public Behaviour {
  public:
    Ref<Button> returnBtn;  // looked up on the first frame: the active object "OutReturnBtn"
    Ref<Button> exitBtn;    // looked up on the first frame: the active object "OutExitBtn"
    Ref<AudioSource> dissAudio;

    void OnReturnButtonOnClick();
    void OnExitButtonOnClick();

  private:
    void Start() override;
};

}  // namespace sv
