#pragma once
// An on/off switch: a click flips it; its checkmark object is shown while it is on.

#include "platform/core/object.h"
#include "platform/ui/event.h"
#include "platform/ui/selectable.h"

namespace sv {

class GameObject;

class Toggle final : public Selectable {
  public:
    Event<bool> onValueChanged;
    // Made active while the toggle is on (typically a "Checkmark" child).
    Ref<GameObject> graphic;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged once when the value changes, not when it stays.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

  private:
    // Again at Start: a builder may wire the checkmark after the toggle woke.
    void Awake() override { ShowGraphic(); }
    void Start() override { ShowGraphic(); }
    void OnPointerClick() override { setIsOn(!isOn_); }
    void ShowGraphic();
    bool isOn_ = false;
};

}  // namespace sv
