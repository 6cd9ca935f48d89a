#pragma once
// One-call builders for the usual pieces of a screen, for scene code: each adds a named
// child laid out by a UIPlace and wires its parts (a button's label, a toggle's checkmark,
// a slider's fill and handle). Colours and sprites stay the caller's choice.

#include <string>

#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace sv {

class GameObject;
class Scene;

// A fixed-size rect pinned to one point of its parent (see RectTransform::Place).
struct UIPlace {
    Vec2 anchor = Anchor::Center;
    Vec2 position{};
    Vec2 size{100, 100};
};

namespace UIBuild {

// A root object with a Canvas and a CanvasScaler (reference 720 × 1280).
GameObject& AddCanvas(Scene& scene, std::string name, int sortingOrder = 0,
                      float matchWidthOrHeight = 0);
// A full-parent image that also blocks the pointer to whatever lies under it.
GameObject& AddPanel(GameObject& parent, std::string name, Color color, Sprite sprite = {});
GameObject& AddImage(GameObject& parent, std::string name, const UIPlace& place, Color color,
                     Sprite sprite = {});
// A label; it does not take the pointer.
GameObject& AddLabel(GameObject& parent, std::string name, const UIPlace& place, std::string text,
                     int fontSize = 32, Color color = Color::White(),
                     TextAnchor alignment = TextAnchor::MiddleCenter);
// An Image and a Button, with a stretched child "Text" showing `label` (none if empty).
GameObject& AddButton(GameObject& parent, std::string name, const UIPlace& place, std::string label,
                      Color color, int fontSize = 32, Color labelColor = Color::White());
// A box with a Toggle and a child "Checkmark" shown while on.
GameObject& AddToggle(GameObject& parent, std::string name, const UIPlace& place, bool isOn,
                      Color boxColor, Color checkColor);
// A horizontal Slider over a background, with "Fill Area/Fill" and "Handle Slide Area/Handle"
// children; a handle width of 0 leaves the handle out.
GameObject& AddSlider(GameObject& parent, std::string name, const UIPlace& place, float minValue,
                      float maxValue, float value, Color backColor, Color fillColor,
                      Color handleColor, float handleWidth = 40);

}  // namespace UIBuild
}  // namespace sv
