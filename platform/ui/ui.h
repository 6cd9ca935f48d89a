#pragma once
// The retained UI toolkit: canvases, rect transforms and widgets. Widgets are components on
// objects under a Canvas; the canvas scaler maps the reference resolution to the screen.
// Pointer events go to the topmost active widget; scripts drive the same events.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/ui/event.h"

namespace sv {

// Layout of a UI object inside its parent's rect: anchors (0–1 of the parent), a pivot (0–1
// of its own rect), an anchored position and a size, in reference pixels.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
};

class Canvas final : public Component {
public:
    int sortingOrder = 0;
};

class CanvasScaler final : public Component {
public:
    Vec2 referenceResolution{720, 1280};
    // 0: scale by width, 1: scale by height; values between blend the two.
    float matchWidthOrHeight = 0;
    // Reference pixels to screen pixels for the current screen size.
    float scaleFactor() const;
};

// A mesh vertex of a UI label.
struct UIVertex {
    Vec3 position;
    Vec3 normal{0, 0, -1};
    Vec4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vec2 uv0;
};

// The editable vertex list handed to mesh effects.
class VertexHelper {
public:
    explicit VertexHelper(std::vector<UIVertex>& vertices) : v_(vertices) {}
    int currentVertCount() const { return static_cast<int>(v_.size()); }
    void PopulateUIVertex(UIVertex& out, int i) const { out = v_.at(i); }
    void SetUIVertex(const UIVertex& in, int i) { v_.at(i) = in; }

private:
    std::vector<UIVertex>& v_;
};

// A behaviour that rewrites the vertices of the label on its object whenever the label's
// mesh is rebuilt.
class BaseMeshEffect : public Behaviour {
public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    // Enabled and on an active object.
    bool IsActive() const { return isActiveAndEnabled(); }
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text final : public Component {
public:
    Text() = default;
    explicit Text(std::string t) : text_(std::move(t)) {}

    const std::string& text() const { return text_; }
    void setText(std::string t);
    int fontSize = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    // The label's mesh in its local space (reference pixels): four vertices per visible glyph,
    // after the mesh effects on the object have run. Rebuilt when the text changes.
    const std::vector<UIVertex>& mesh();
    void MarkDirty() { dirty_ = true; }

private:
    std::string text_;
    std::vector<UIVertex> mesh_;
    bool dirty_ = true;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image final : public Component {
public:
    Image() = default;
    explicit Image(Sprite s, Color c = Color::White()) : sprite(std::move(s)), color(c) {}
    Sprite sprite;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;
    float fillAmount() const { return fillAmount_; }
    // Kept within 0–1.
    void setFillAmount(float f);

private:
    float fillAmount_ = 1.0f;
};

class Button final : public Behaviour {
public:
    Event<> onClick;
    bool interactable = true;
    // Runs the click as a completed press and release on the button.
    void Click();
};

class Toggle final : public Behaviour {
public:
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

private:
    bool isOn_ = false;
};

class Slider final : public Behaviour {
public:
    Event<float> onValueChanged;
    float minValue = 0, maxValue = 1;
    float value() const { return value_; }
    // Clamped to [minValue, maxValue]; fires onValueChanged when the value changes.
    void setValue(float v);
    void SetValueWithoutNotify(float v);

private:
    float value_ = 0;
};

class ColorUtility {
public:
    // "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" or a common colour name ("red", "white", …).
    static bool TryParseHtmlString(const std::string& text, Color& out);
};

}  // namespace sv
