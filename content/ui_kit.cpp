/*
 * Builds the canvas and the controls that the screens are put together from, each under a parent
 * passed in and placed in canvas units. Node and Fill make the bare rectangles; the other builders
 * add pictures, text and behaviour on top and return the component the caller goes on to wire.
 * Children draw in the order they are added, so a background precedes its icon and text. Inside a
 * control the inner pictures are closed to the pointer, so a press on them reaches the control
 * itself.
 */
#include "content/ui_kit.h"

#include <algorithm>

#include "content/art/art.h"
#include "game/camera_adaptation.h"
#include "game/text_gradient.h"
#include "platform/core/scene.h"
#include "screens/toast.h"

namespace sv::content::ui {

// The scaler maps the reference resolution onto the real window, so sizes and positions elsewhere
// can be written in reference units.
GameObject& MakeCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject& g = scene.Create(name);
    g.AddComponent<RectTransform>();
    g.AddComponent<Canvas>().sortingOrder = sortingOrder;
    g.AddComponent<CanvasScaler>().referenceResolution = {kCanvasWidth, kCanvasHeight};
    g.AddComponent<CameraAdaptation>();
    return g;
}

// `pos` is measured from the anchor point of the parent, so a node anchored to the bottom keeps
// its distance from that edge when the parent's height changes.
GameObject& Node(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& g = parent.AddChild(name);
    RectTransform::Of(g).Place(anchor, pos, size);
    return g;
}

// Stretched to the parent instead of given a size, so it follows the parent whenever the window's
// shape changes.
GameObject& Fill(GameObject& parent, const std::string& name) {
    GameObject& g = parent.AddChild(name);
    RectTransform::Of(g).Stretch();
    return g;
}

// The text may be empty, for labels filled in later through the returned reference, like the cells
// of the rank board.
Text& Label(GameObject& parent, const std::string& name, const std::string& text, int fontSize,
            Vec2 anchor, Vec2 pos, Vec2 size, Color color, TextAnchor align, bool bold) {
    GameObject& g = Node(parent, name, anchor, pos, size);
    Text& t = g.AddComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    t.bold = bold;
    return t;
}

Image& Panel(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& g = Node(parent, name, anchor, pos, size);
    Image& img = g.AddComponent<Image>(art::Panel());
    float b = static_cast<float>(art::kPanelBorder);
    // Equal borders on four sides keep the corners at their own size while the middle stretches,
    // so one picture serves for boxes of any shape.
    img.border = {b, b, b, b};
    return img;
}

// An empty sprite gives a plain area of colour. It stays open to the pointer, so a press beside an
// overlay's box does not reach the menu behind it.
Image& Dimmer(GameObject& parent, const std::string& name, Color color) {
    GameObject& g = Fill(parent, name);
    return g.AddComponent<Image>(Sprite{}, color);
}

Button& MakeButton(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, Vec2 size, Sprite icon, int fontSize) {
    GameObject& g = Node(parent, name, anchor, pos, size);
    Image& skin = g.AddComponent<Image>(art::Button());
    float b = static_cast<float>(art::kButtonBorder);
    skin.border = {b, b, b, b};
    Button& button = g.AddComponent<Button>();
    button.targetGraphic = skin;
    float textLeft = 0;
    // An empty sprite means no icon; `textLeft` then stays 0 and the label is centred over the
    // whole button.
    if (icon) {
        // For a button of 440 by 104, the icon is 64.5 square and starts 18.7 from the left, and
        // `textLeft` is 52. The label then moves 26 to the right and is 440 - 52 - 24 = 364 wide.
        float s = size.y * 0.62f;
        GameObject& ic = Node(g, "Icon", Anchor::MiddleLeft, {size.y * 0.18f, 0}, {s, s});
        ic.AddComponent<Image>(icon).raycastTarget = false;
        textLeft = size.y * 0.5f;
    }
    Text& t = Label(g, "Label", label, fontSize, Anchor::Center, {textLeft * 0.5f, 0},
                    {size.x - textLeft - 24, size.y}, kText, TextAnchor::MiddleCenter, true);
    (void)t;
    return button;
}

Button& IconButton(GameObject& parent, const std::string& name, Sprite icon, Vec2 anchor, Vec2 pos,
                   float size) {
    GameObject& g = Node(parent, name, anchor, pos, {size, size});
    Image& skin = g.AddComponent<Image>(art::Button());
    // A thinner border than on the wide buttons, so that the corners do not crowd a small square
    // one.
    float b = static_cast<float>(art::kButtonBorder) * 0.6f;
    skin.border = {b, b, b, b};
    Button& button = g.AddComponent<Button>();
    button.targetGraphic = skin;
    GameObject& ic = Node(g, "Icon", Anchor::Center, {0, 0}, {size * 0.7f, size * 0.7f});
    ic.AddComponent<Image>(icon).raycastTarget = false;
    return button;
}

Toggle& MakeToggle(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, bool isOn) {
    GameObject& g = Node(parent, name, anchor, pos, {460, 80});
    g.AddComponent<Image>(Sprite{}, Color{0, 0, 0, 0});  // the whole row takes the click
    Label(g, "Label", label, 32, Anchor::MiddleLeft, {150, 0}, {300, 80}, kText,
          TextAnchor::MiddleLeft);
    // The box and its mark are closed to the pointer because the transparent row behind them
    // already takes the press.
    GameObject& box = Node(g, "Box", Anchor::MiddleLeft, {40, 0}, {64, 64});
    Image& boxImg = box.AddComponent<Image>(art::Button());
    boxImg.raycastTarget = false;
    GameObject& check = Node(box, "Checkmark", Anchor::Center, {0, 0}, {40, 40});
    Image& mark = check.AddComponent<Image>(Sprite{}, kAccent);
    mark.raycastTarget = false;
    Toggle& t = g.AddComponent<Toggle>();
    t.targetGraphic = boxImg;
    t.graphic = check;
    // Sets the state without raising a change event, so building the panel triggers no handler.
    // The mark is then shown or hidden by hand to agree with that state.
    t.SetIsOnWithoutNotify(isOn);
    check.SetActive(isOn);
    return t;
}

Slider& MakeSlider(GameObject& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pos, float value) {
    // The caption and the track share a row object, and the plain name goes to the track, which
    // carries the Slider. Look for the control inside the row, not directly under the parent.
    GameObject& row = Node(parent, name + "Row", anchor, pos, {460, 110});
    Label(row, "Label", label, 30, Anchor::TopCenter, {0, 0}, {460, 36}, kText);
    GameObject& g = Node(row, name, Anchor::BottomCenter, {0, 30}, {420, 36});
    Image& track = g.AddComponent<Image>(art::HpBarFrame());
    GameObject& fill = Fill(g, "Fill");
    Image& fillImg = fill.AddComponent<Image>(art::HpBarFill());
    fillImg.raycastTarget = false;
    // Added after the fill so that the knob draws over it. Fill and knob both let the pointer
    // through, so a drag that starts on the knob is taken by the track.
    GameObject& handle = Node(g, "Handle", Anchor::MiddleLeft, {0, 0}, {48, 48});
    Image& knob = handle.AddComponent<Image>(art::Button());
    knob.raycastTarget = false;
    Slider& s = g.AddComponent<Slider>();
    s.targetGraphic = track;
    s.fillRect = RectTransform::Of(fill);
    s.handleRect = RectTransform::Of(handle);
    // The range is set before the value, so that 0.6 is judged against 0 to 1 and not against
    // whatever range the slider began with.
    s.minValue = 0;
    s.maxValue = 1;
    s.SetValueWithoutNotify(value);
    return s;
}

Slider& ProgressSlider(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos,
                       Vec2 size) {
    GameObject& g = Node(parent, name, anchor, pos, size);
    Image& track = g.AddComponent<Image>(art::HpBarFrame());
    // Leaves 6 units of frame visible on each side: a bar of 560 by 44 gets a fill space of 548 by
    // 32.
    GameObject& fill = Node(g, "Fill", Anchor::Center, {0, 0}, {size.x - 12, size.y - 12});
    // The slider drives this inner rectangle, so a full bar ends at the inset made above and does
    // not cover the frame.
    GameObject& fillArea = Fill(fill, "Area");
    Image& fillImg = fillArea.AddComponent<Image>(art::HpBarFill());
    fillImg.raycastTarget = false;
    Slider& s = g.AddComponent<Slider>();
    s.targetGraphic = track;
    s.fillRect = RectTransform::Of(fillArea);
    s.minValue = 0;
    s.maxValue = 1;
    // A readout, not a control: the pointer passes it by and it keeps its own colours.
    s.interactable = false;
    s.disabledColor = Color::White();
    track.raycastTarget = false;
    s.SetValueWithoutNotify(0);
    return s;
}

Button& PictureButton(GameObject& parent, const std::string& name, Sprite picture,
                      const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& g = Node(parent, name, anchor, pos, size);
    Image& skin = g.AddComponent<Image>(art::Panel());
    float b = static_cast<float>(art::kPanelBorder);
    skin.border = {b, b, b, b};
    Button& button = g.AddComponent<Button>();
    button.targetGraphic = skin;
    const float captionHeight = caption.empty() ? 0.0f : 48.0f;
    // What is left for the picture after a margin of 20 on each side and the caption strip: a
    // captioned button of 200 by 260 leaves 160 by 172.
    const Vec2 room{size.x - 40, size.y - 40 - captionHeight};
    const float w = static_cast<float>(picture.regionWidth());
    const float h = static_cast<float>(picture.regionHeight());
    // The smaller ratio fits the picture without distorting it: 100 by 80 in a room of 160 by 172
    // gives min(1.6, 2.15) = 1.6, so 160 by 128. A picture without size takes scale 1, which
    // avoids a division by zero.
    const float scale = (w > 0 && h > 0) ? std::min(room.x / w, room.y / h) : 1.0f;
    // Raised by half the caption strip, 24 units, to centre the picture in the space above the
    // caption.
    GameObject& pic =
        Node(g, "Picture", Anchor::Center, {0, captionHeight * 0.5f}, {w * scale, h * scale});
    pic.AddComponent<Image>(picture).raycastTarget = false;
    if (!caption.empty())
        Label(g, "Caption", caption, 30, Anchor::BottomCenter, {0, 36}, {size.x - 24, 40}, kText,
              TextAnchor::MiddleCenter, true);
    return button;
}

// The gradient component goes on the label's own object, since it works on the text there. These
// labels are bold and centred, with no parameter to change it.
Text& GradientLabel(GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, Vec2 anchor, Vec2 pos, Vec2 size, Color32 top, Color32 bottom) {
    Text& t = Label(parent, name, text, fontSize, anchor, pos, size, kText,
                    TextAnchor::MiddleCenter, true);
    auto& g = t.gameObject().AddComponent<TextGradient>();
    g.topColor = top;
    g.bottomColor = bottom;
    return t;
}

void MakeToast(GameObject& canvas) {
    GameObject& root = Fill(canvas, "Toast");
    // The component sits on the root and is given the box below as a separate child, so the box
    // can be hidden without switching the component off.
    auto& toast = root.AddComponent<Toast>();
    // Above the ship's line, clear of the hit-point bar and the banners.
    GameObject& box = Node(root, "ToastBox", Anchor::Center, {0, -160}, {660, 88});
    // The plate lets the pointer through, so a message does not block the buttons it covers.
    Panel(box, "Plate", Anchor::Center, {0, 0}, {660, 88}).raycastTarget = false;
    toast.label = Label(box, "ToastText", "", 26, Anchor::Center, {0, 0}, {620, 72}, kText,
                        TextAnchor::MiddleCenter, true);
    toast.box = box;
}

// The button names come from the caller because each screen finds them by its own names. Both are
// added straight to `panel`, which the exit confirmation depends on; an extra parent in between
// would hide them from its search.
void QuitQuestion(GameObject& panel, const std::string& backName, const std::string& quitName) {
    Label(panel, "Question", "Your best score stays saved.", 30, Anchor::Center, {0, 30},
          {560, 50});
    // Never quit by default: the main button (pad A, Return) takes the player back.
    MakeButton(panel, backName, "BACK", Anchor::Center, {-140, -90}, {250, 100}, {}, 38).primary =
        true;
    MakeButton(panel, quitName, "QUIT", Anchor::Center, {140, -90}, {250, 100}, {}, 38);
}

}  // namespace sv::content::ui
