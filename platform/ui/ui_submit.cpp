// Submit from a game controller or the keyboard: the open panel's primary button.

#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_walk.h"

namespace sv {

bool UI::PressPrimary() {
    // Every primary button in draw order, with its centre in screen pixels; the last one drawn
    // that a tap would reach is the one on top.
    struct Candidate {
        Ref<Button> button;
        Vec2 centre;
    };
    std::vector<Candidate> candidates;
    std::vector<Canvas*> canvases;
    Canvas::SortedRoots(canvases);
    for (Canvas* canvas : canvases) {
        const float scale = canvas->scaleFactor();
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            auto* b = go.GetComponent<Button>();
            if (!b || !b->primary || !b->IsInteractable()) return;
            const UIRect& r = frame.rect;
            candidates.push_back({b, Vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f} * scale});
        };
        ui_detail::WalkCanvas(*canvas, visit);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        Button* b = it->button.get();
        if (b && WidgetAt(it->centre) == b) {
            b->Click();
            return true;
        }
    }
    return false;
}

}  // namespace sv
