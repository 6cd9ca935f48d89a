#pragma once
// PauseOnFocusLoss: a running game that loses the player's focus (another window takes it, the
// app goes to the background, the window is minimised) pauses as its settings button does, so
// that the player comes back to a paused game. Any other screen just stands still meanwhile.

#include "platform/core/behaviour.h"

namespace sv {

class PauseOnFocusLoss final : public Behaviour {
  private:
    void Update() override;
};

}  // namespace sv
