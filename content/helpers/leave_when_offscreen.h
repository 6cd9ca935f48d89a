#pragma once
// Destroys its object once it has left the view by a margin: enemy bullets and pickups that
// nothing else removes would otherwise pile up below the screen for the rest of a game.

#include "platform/core/behaviour.h"

namespace sv::content {

class LeaveWhenOffscreen final : public Behaviour {
  private:
    void Update() override;
};

}  // namespace sv::content
