#pragma once
// A push button: clicks when the pointer is released over it after a press on it.

#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace sv {

class Button final : public Selectable {
  public:
    Event<> onClick;
    // Runs the click as a completed press and release on the button; nothing happens unless
    // the button is interactable, enabled and active.
    void Click();

  private:
    void OnPointerClick() override { Click(); }
};

}  // namespace sv
