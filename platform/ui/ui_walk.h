#pragma once
// Internal to the UI toolkit: the walk over a canvas's active objects in draw order, each
// with its resolved frame. Shared by the pointer dispatch and the draw list.

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace sv::ui_detail {

// Calls visit(object, frame) for `go` and its active descendants: parents before children,
// siblings in order (so a later visit lies on top of an earlier one).
template <class Visit>
void WalkActive(GameObject& go, const UIFrame& parentFrame, bool isCanvasRoot, Visit& visit) {
    if (!go.activeInHierarchy()) return;
    UIFrame frame = parentFrame;
    if (isCanvasRoot) {
        frame = {go.GetComponent<Canvas>()->rect(), {0.5f, 0.5f}};
    } else if (const auto* rt = go.GetComponent<RectTransform>()) {
        frame = {rt->ResolveIn(parentFrame.rect), rt->pivot};
    }
    visit(go, frame);
    Transform& t = go.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        WalkActive(t.GetChild(i).gameObject(), frame, false, visit);
}

template <class Visit>
void WalkCanvas(Canvas& canvas, Visit& visit) {
    WalkActive(canvas.gameObject(), UIFrame{}, true, visit);
}

}  // namespace sv::ui_detail
