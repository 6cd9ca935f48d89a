/*
 * Keeps a slider's value within its range and its fill and handle in step with it. Pointer input
 * becomes a fraction of the track, then goes through setValue like a script's change; the range is
 * applied again on each read because its fields are public.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace sv {

float Slider::Constrain(float v) const {
    // A range given the wrong way round still clamps instead of being undefined.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const {
    return Constrain(value_);
}

// A reversed range works too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
    const float span = maxValue - minValue;
    if (span == 0 || std::isnan(span)) return 0;
    return std::clamp((value() - minValue) / span, 0.0f, 1.0f);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    // Compared as constrained by today's range: if 8 was stored and the maximum is now 5, setting
    // 5 fires nothing.
    const float before = value();
    value_ = Constrain(v);
    UpdateVisuals();
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value_ = Constrain(v);
    UpdateVisuals();
}

void Slider::SetFromPoint(Vec2 point) {
    // The handle travels along its parent's rect (its slide area); without a handle, along
    // the slider's own rect.
    UIRect track = RectTransform::FrameOf(gameObject()).rect;
    if (RectTransform* handle = handleRect.get())
        if (const Transform* parent = handle->transform().parent())
            track = RectTransform::FrameOf(parent->gameObject()).rect;
    if (!(track.width > 0)) return;
    const float t = std::clamp((point.x - track.x) / track.width, 0.0f, 1.0f);
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

}  // namespace sv
