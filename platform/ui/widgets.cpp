/*
 * Setters that keep widget values within range and raise change events only when a value really
 * changes.
 */
#include <algorithm>

#include "platform/ui/ui.h"

namespace sv {

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    dirty_ = true;
}

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

void Button::Click() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Slider::setValue(float v) {
    // Clamping comes before the comparison: with a range of 0 to 1 and a value of 1, setting 1.5
    // gives 1 and raises no event.
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, minValue, maxValue); }

}  // namespace sv
