/*
 * Invokes onClick for pointer and code clicks alike, if interactable.
 */
#include "platform/ui/button.h"

namespace sv {

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace sv
