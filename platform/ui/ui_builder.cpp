/*
 * Builds ready-wired widgets as small object trees: each function creates a child, adds its rect,
 * then its image or text and its behaviour, and returns the widget's outermost object for further
 * changes. Child pins a rect of fixed size and StretchedChild fills the parent less its margins.
 * Toggle and slider values are set last, without notifying, once the parts that show them are
 * wired.
 */
#include "platform/ui/ui_builder.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace sv::UIBuild {
namespace {

// The anchor serves as pivot too, so a place at the top right with position (-10, -10) puts the
// rect's top right corner 10 pixels in from both edges.
GameObject& Child(GameObject& parent, std::string name, const UIPlace& place) {
    GameObject& go = parent.AddChild(std::move(name));
    go.AddComponent<RectTransform>().Place(place.anchor, place.position, place.size);
    return go;
}

GameObject& StretchedChild(GameObject& parent, std::string name, float left = 0, float bottom = 0,
                           float right = 0, float top = 0) {
    GameObject& go = parent.AddChild(std::move(name));
    go.AddComponent<RectTransform>().Stretch(left, bottom, right, top);
    return go;
}

}  // namespace

GameObject& AddCanvas(Scene& scene, std::string name, int sortingOrder, float match) {
    GameObject& go = scene.Create(std::move(name));
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    go.AddComponent<CanvasScaler>().matchWidthOrHeight = match;
    return go;
}

GameObject& AddPanel(GameObject& parent, std::string name, Color color, Sprite sprite) {
    GameObject& go = StretchedChild(parent, std::move(name));
    go.AddComponent<Image>(std::move(sprite), color);
    return go;
}

GameObject& AddImage(GameObject& parent, std::string name, const UIPlace& place, Color color,
                     Sprite sprite) {
    GameObject& go = Child(parent, std::move(name), place);
    go.AddComponent<Image>(std::move(sprite), color);
    return go;
}

GameObject& AddLabel(GameObject& parent, std::string name, const UIPlace& place, std::string text,
                     int fontSize, Color color, TextAnchor alignment) {
    GameObject& go = Child(parent, std::move(name), place);
    Text& t = go.AddComponent<Text>(std::move(text));
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    return go;
}

GameObject& AddButton(GameObject& parent, std::string name, const UIPlace& place, std::string label,
                      Color color, int fontSize, Color labelColor) {
    GameObject& go = Child(parent, std::move(name), place);
    go.AddComponent<Image>(Sprite{}, color);
    go.AddComponent<Button>();
    // An empty label adds no text object at all. Otherwise the text fills the button and is
    // centred by Text's default alignment.
    if (!label.empty()) {
        Text& t = StretchedChild(go, "Text").AddComponent<Text>(std::move(label));
        t.fontSize = fontSize;
        t.color = labelColor;
    }
    return go;
}

GameObject& AddToggle(GameObject& parent, std::string name, const UIPlace& place, bool isOn,
                      Color boxColor, Color checkColor) {
    GameObject& go = Child(parent, std::move(name), place);
    // The toggle's targetGraphic stays empty, so its state tints fall on this box and not on the
    // checkmark.
    go.AddComponent<Image>(Sprite{}, boxColor);
    Toggle& toggle = go.AddComponent<Toggle>();
    // A fifth of the shorter side on all four edges: a 40 by 60 box gets margins of 8 and a
    // checkmark of 24 by 44.
    const float inset = std::min(place.size.x, place.size.y) * 0.2f;
    GameObject& check = StretchedChild(go, "Checkmark", inset, inset, inset, inset);
    check.AddComponent<Image>(Sprite{}, checkColor);
    toggle.graphic = check;
    toggle.SetIsOnWithoutNotify(isOn);
    return go;
}

GameObject& AddSlider(GameObject& parent, std::string name, const UIPlace& place, float minValue,
                      float maxValue, float value, Color backColor, Color fillColor,
                      Color handleColor, float handleWidth) {
    GameObject& go = Child(parent, std::move(name), place);
    go.AddComponent<Image>(Sprite{}, backColor);
    Slider& slider = go.AddComponent<Slider>();
    // The range must be in place before the value is set below, or the value would be clamped to
    // the default 0 to 1.
    slider.minValue = minValue;
    slider.maxValue = maxValue;

    // The fill's anchors are fractions of the Fill Area, which spans the whole slider. Its size
    // delta is 0, so moving the right anchor alone sets its width.
    GameObject& fill = StretchedChild(StretchedChild(go, "Fill Area"), "Fill");
    fill.AddComponent<Image>(Sprite{}, fillColor).raycastTarget = false;
    slider.fillRect = fill.GetComponent<RectTransform>();
    // A width of 0 or less makes a bar without a handle, and the pointer is then measured along
    // the slider's own rect.
    if (handleWidth > 0) {
        // The slide area is inset by half a handle, so the handle never leaves the bar.
        GameObject& area =
            StretchedChild(go, "Handle Slide Area", handleWidth * 0.5f, 0, handleWidth * 0.5f, 0);
        GameObject& handle = area.AddChild("Handle");
        // Full height and handleWidth wide, centred on its anchor x. On a bar 200 wide with a
        // handle of 20 the area runs from 10 to 190, so at the maximum the handle covers 180 to
        // 200.
        handle.AddComponent<RectTransform>().Set({0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0},
                                                 {handleWidth, 0});
        handle.AddComponent<Image>(Sprite{}, handleColor);
        slider.handleRect = handle.GetComponent<RectTransform>();
    }
    slider.SetValueWithoutNotify(value);
    return go;
}

}  // namespace sv::UIBuild
