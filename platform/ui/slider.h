#pragma once
// A horizontal slider: a press or a drag sets the value from the pointer's x along the
// slider; the fill child stretches to the value and the handle child sits at it.

#include "platform/core/object.h"
#include "platform/ui/event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace sv {

class Slider final : public Selectable {
  public:
    Event<float> onValueChanged;
    float minValue = 0, maxValue = 1;
    // Values snap to whole numbers.
    bool wholeNumbers = false;
    // Its anchor x runs from 0 to the value's position (left to right).
    Ref<RectTransform> fillRect;
    // Its anchors' x sit at the value's position; the drag runs along its parent's rect.
    Ref<RectTransform> handleRect;

    // Within the current range (the range may have been changed after the value was set).
    float value() const;
    // Clamped to [minValue, maxValue]; fires onValueChanged once when the value changes. A NaN
    // is ignored.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction 0–1 of the range.
    float normalizedValue() const;

  private:
    // Again at Start: a builder may wire the fill and handle after the slider woke.
    void Awake() override { UpdateVisuals(); }
    void Start() override { UpdateVisuals(); }
    void OnPointerDown(Vec2 point) override { SetFromPoint(point); }
    void OnDrag(Vec2 point) override { SetFromPoint(point); }
    void SetFromPoint(Vec2 point);
    float Constrain(float v) const;
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace sv
