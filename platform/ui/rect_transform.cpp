/*
 * Turns anchors, pivot, anchored position and size delta into a rect in canvas space. Place and
 * Stretch are shorthands that end in Set, which only stores the five values. Nothing is cached
 * here: each FrameOf call climbs to the root canvas or the top of the hierarchy and resolves the
 * rects on the way back, so a change to a parent shows in the next query of its children.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace sv {

RectTransform& RectTransform::Set(Vec2 aMin, Vec2 aMax, Vec2 p, Vec2 position, Vec2 size) {
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = p;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

RectTransform& RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    return Set(anchor, anchor, anchor, position, size);
}

RectTransform& RectTransform::Stretch(float left, float bottom, float right, float top) {
    // With anchors at the corners, sizeDelta is the size beyond the parent's and the anchored
    // position shifts the centre: together they give the four insets.
    return Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - right) * 0.5f, (bottom - top) * 0.5f},
               {-(left + right), -(bottom + top)});
}

UIRect RectTransform::ResolveIn(const UIRect& parent) const {
    const Vec2 lo{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    const Vec2 hi{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    const Vec2 size = (hi - lo) + sizeDelta;
    // Between stretched anchors the pivot's base lies in proportion. Parent width 200, anchors 0
    // and 1, pivot 0.5, position 10 and size delta -20 give width 180, pivot at 110 and x from 20
    // to 200.
    const Vec2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                       lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

UIRect RectTransform::rect() const {
    return FrameOf(gameObject()).rect;
}

RectTransform& RectTransform::Of(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return go.AddComponent<RectTransform>();
}

UIFrame RectTransform::FrameOf(const GameObject& go) {
    const Transform* parent = go.transform().parent();
    // Only a canvas with no canvas above it ends the climb; a nested one is laid out like any
    // other object.
    if (go.GetComponent<Canvas>() && (!parent || !Canvas::RootOf(parent->gameObject())))
        return {go.GetComponent<Canvas>()->rect(), {0.5f, 0.5f}};
    UIFrame outer;
    if (parent) {
        outer = FrameOf(parent->gameObject());
    } else {
        // Outside any canvas: the screen at one reference pixel per screen pixel.
        outer.rect = {0, 0, static_cast<float>(Screen::width()),
                      static_cast<float>(Screen::height())};
    }
    if (const auto* rt = go.GetComponent<RectTransform>())
        return {rt->ResolveIn(outer.rect), rt->pivot};
    return outer;
}

}  // namespace sv
