#pragma once
// OutManager: the Start scene's exit confirmation: back to the menu, or quit.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class OutManager final : public Behaviour {
  public:
    Ref<Button> returnBtn;  // looked up on the first frame: the child "ReturnBtn"
    Ref<Button> exitBtn;    // looked up on the first frame: the child "ExitBtn"
    Ref<AudioSource> dissAudio;

    void OnReturnButtonOnClick();
    void OnExitButtonOnClick();

  private:
    void Start() override;
};

}  // namespace sv
