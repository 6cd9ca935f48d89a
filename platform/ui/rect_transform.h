#pragma once
// Layout of UI objects. A RectTransform places its object's rect inside its parent's rect by
// anchors (0–1 of the parent, from its bottom-left), a pivot (0–1 of its own rect), an
// anchored position (pivot relative to the anchors) and a size delta, in reference pixels.
// Rects are resolved down the hierarchy from the canvas; an object without a RectTransform
// shares its parent's rect. The Transform of a UI object plays no part in its layout.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sv {

class GameObject;

// A rect in canvas space: reference pixels, origin at the canvas's bottom-left, y up.
struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const UIRect&) const = default;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    // Edges included, so adjacent widgets leave no dead line between them.
    bool Contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// A resolved rect with the pivot its local space is centred on.
struct UIFrame {
    UIRect rect;
    Vec2 pivot{0.5f, 0.5f};
    constexpr bool operator==(const UIFrame&) const = default;
    // The pivot's position in canvas space: the origin of the object's local space.
    Vec2 origin() const { return {rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y}; }
};

// Common anchor points, for Place().
namespace Anchor {
inline constexpr Vec2 BottomLeft{0, 0}, BottomCenter{0.5f, 0}, BottomRight{1, 0};
inline constexpr Vec2 MiddleLeft{0, 0.5f}, Center{0.5f, 0.5f}, MiddleRight{1, 0.5f};
inline constexpr Vec2 TopLeft{0, 1}, TopCenter{0.5f, 1}, TopRight{1, 1};
}  // namespace Anchor

class RectTransform final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // The whole layout in one call.
    RectTransform& Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                       Vec2 sizeDelta);
    // A fixed-size rect pinned to one point of the parent: anchors and pivot both at `anchor`
    // (e.g. Anchor::TopCenter), `position` from there, `size` in reference pixels.
    RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size);
    // Fills the parent's rect, inset by the margins in reference pixels.
    RectTransform& Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // This rect laid out inside `parent` (both in canvas space).
    UIRect ResolveIn(const UIRect& parent) const;
    // This rect as its canvas lays it out now.
    UIRect rect() const;

    // The object's RectTransform, added if it has none.
    static RectTransform& Of(GameObject& go);
    // The rect and pivot that `go` draws and receives the pointer in: its own RectTransform's,
    // else its parent's; a root canvas covers the whole screen.
    static UIFrame FrameOf(const GameObject& go);
};

}  // namespace sv
