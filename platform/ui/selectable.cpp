/*
 * Shows a widget's state on its image by tint and wash; a widget with no image shows nothing.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"

namespace sv {

Image* Selectable::graphic() const {
    if (Image* img = targetGraphic.get()) return img;
    return GetComponent<Image>();
}

void Selectable::ShowState(State state) {
    Image* img = graphic();
    if (!img) return;
    // Set on every call, so that leaving the hover or becoming non-interactable also takes the
    // wash off again.
    img->SetWash(interactable && state == State::Highlighted ? highlightedWash : 0);
    if (!interactable) {
        img->SetTint(disabledColor);
        return;
    }
    switch (state) {
        case State::Normal:
            img->SetTint(normalColor);
            break;
        case State::Highlighted:
            img->SetTint(highlightedColor);
            break;
        case State::Pressed:
            img->SetTint(pressedColor);
            break;
    }
}

}  // namespace sv
