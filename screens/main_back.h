#pragma once
// MainBack: Back (Escape, the Android Back key, a pad's b or back) in "Main" goes one step
// back, through the panels' own handlers: a running game pauses (the settings panel), the
// settings panel resumes, the game-over panel opens its exit confirmation and the exit
// confirmation returns to it. While the game is being left or waits for an advert, Back does
// nothing. Nothing quits without the confirmation's own button.

#include "platform/core/behaviour.h"

namespace sv {

class MainBack final : public Behaviour {
  public:
    // The screen the player sees, topmost panel first.
    enum class Screen { Playing, Paused, GameOver, ConfirmingExit, Leaving, WaitingForAdvert };
    static Screen Current();

  private:
    void Update() override;
};

}  // namespace sv
