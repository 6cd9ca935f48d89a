#pragma once
// The base of the pointer-driven widgets (Button, Toggle, Slider): the interactable switch and
// the state tints shown on the widget's image.

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"

namespace sv {

class Selectable : public Behaviour {
  public:
    bool interactable = true;
    // Reached by the keyboard's and pads' focus (UI::focused); false keeps it to the pointer
    // (buttons beside a game that the arrows steer).
    bool navigable = true;
    // The image tinted by the widget's state; empty: the Image on the widget's own object.
    Ref<Image> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor = Color::White();
    Color pressedColor{0.62f, 0.62f, 0.62f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Hovered, the graphic is washed with white over its own shape (0–1): it lightens, which
    // a tint, a multiplier, cannot do to art drawn at full brightness.
    float highlightedWash = 0.24f;
    // Pressed, the widget and everything on it are drawn this far lower (reference pixels),
    // as a key pushed in.
    float pressedShift = 4;

    // Interactable, enabled and on an active object: what the pointer and scripts may drive.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  protected:
    Selectable() = default;

    // Pointer hooks, called by the UI dispatch. Points are in canvas space.
    virtual void OnPointerDown(Vec2 /*point*/) {}
    virtual void OnDrag(Vec2 /*point*/) {}
    virtual void OnPointerUp(Vec2 /*point*/) {}
    // A release over the widget that was pressed.
    virtual void OnPointerClick() {}

  private:
    friend class UI;
    enum class State { Normal, Highlighted, Pressed };
    // Applies the tint and wash for `state` (or the disabled tint) to the target image.
    void ShowState(State state);
    Image* graphic() const;
    State state_ = State::Normal;
};

}  // namespace sv
