#pragma once
// A UI image: a sprite (or, without one, a solid colour) stretched over its rect, optionally
// filled part-way (a bar) or drawn 9-sliced (a panel or button that keeps its corners).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/ui/rect_transform.h"

namespace sv {

enum class FillMethod { None, Horizontal, Vertical };

// An axis-aligned piece of an image's geometry in the space of the rect it was built for
// (y up). The uv rect runs over the bitmap with v from its top row.
struct UIQuad {
    Vec2 min, max;
    float uLeft = 0, uRight = 1, vTop = 0, vBottom = 1;
};

class Image final : public Component {
  public:
    Image() = default;
    explicit Image(Sprite s, Color c = Color::White()) : sprite(std::move(s)), color(c) {}
    Sprite sprite;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::None;
    // 0: fill from the left (horizontal) or bottom (vertical); 1: from the right or top.
    int fillOrigin = 0;
    // Receives the pointer: a widget's own image, or a panel that blocks what lies under it.
    bool raycastTarget = true;
    // 9-slice borders in sprite pixels (x left, y bottom, z right, w top); all zero: a plain
    // stretch. Drawn at one reference pixel per sprite pixel, shrunk if the rect is smaller.
    Vec4 border{};

    float fillAmount() const { return fillAmount_; }
    // Kept within 0–1 (a NaN reads as 0).
    void setFillAmount(float f);

    // A widget's state colour (pressed, highlighted, disabled), multiplied with `color`.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    Color32 drawColor() const;
    // A widget's hover wash: white laid over the image's own shape at this opacity (0–1).
    float wash() const { return wash_; }
    void SetWash(float a) { wash_ = a > 0 ? (a < 1 ? a : 1) : 0; }

    // The geometry for `rect`: one quad, or up to nine when sliced, cut to the fill amount.
    void BuildQuads(const UIRect& rect, std::vector<UIQuad>& out) const;

  private:
    float fillAmount_ = 1.0f;
    Color tint_ = Color::White();
    float wash_ = 0;
};

}  // namespace sv
