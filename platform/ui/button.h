#pragma once
// A push button: clicks when the pointer is released over it after a press on it.

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace sv {

class Button final : public Selectable {
  public:
    Event<> onClick;
    // The panel's default: what a game controller's A (or Return) presses while this is the
    // topmost primary button in reach (UI::PressPrimary).
    bool primary = false;
    // Runs the click as a completed press and release on the button; nothing happens unless
    // the button is interactable, enabled and active.
    void Click();

  private:
    void OnPointerClick() override { Click(); }
};

}  // namespace sv
