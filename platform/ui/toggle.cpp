/*
 * Holds a switch's state and mirrors it in the checkmark's active flag, which is updated before
 * listeners hear of a change.
 */
#include "platform/ui/toggle.h"

#include "platform/core/game_object.h"

namespace sv {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (GameObject* g = graphic.get()) g->SetActive(isOn_);
}

}  // namespace sv
