#pragma once
// StartBack: Back (Escape, the Android Back key, a pad's b or back) in "Start" goes one step
// back: an open sub-screen closes to the menu, the menu opens the exit confirmation, and the
// exit confirmation returns to the menu. Nothing quits without the confirmation's own button.

#include "platform/core/behaviour.h"

namespace sv {

class StartBack final : public Behaviour {
  public:
    // The screen the player sees, topmost panel first.
    enum class Screen { Menu, ShipSelection, Settings, RankBoard, ExitConfirmation, Loading };
    static Screen Current();

  private:
    void Update() override;
};

}  // namespace sv
