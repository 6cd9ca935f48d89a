// The keyboard's and pads' focus: one widget of the topmost panel that the arrows, the d-pad
// and Tab move between, and that submit presses.
//
// The widgets it may reach are those a tap on their centre would reach: on the panel drawn
// over the others, a covered panel's widgets are out of reach, as they are for a finger. So
// every panel gets focus without saying so; a widget marked not navigable stays the pointer's.

#include <vector>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_walk.h"

namespace sv {
namespace {

struct Reachable {
    Ref<Selectable> widget;
    bool primary = false;
};

struct FocusState {
    Ref<Selectable> focused;
    bool shown = false;
    // The widgets in reach, in draw order, with their screen rects; recounted when a key asks
    // or when the canvases' trees or the screen changed while the ring is shown.
    std::vector<Reachable> reach;
    std::vector<UIRect> rects;
    std::vector<Canvas*> canvases, countedCanvases;
    uint64_t countedChanges = 0;
    int countedW = -1, countedH = -1;
    bool counted = false;
};
FocusState& State() {
    static FocusState s;
    return s;
}

void CountReach(FocusState& st) {
    st.reach.clear();
    st.rects.clear();
    Canvas::SortedRoots(st.canvases);
    for (Canvas* canvas : st.canvases) {
        canvas->gameObject().setWatched(true);
        const float scale = canvas->scaleFactor();
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            auto* s = go.GetComponent<Selectable>();
            if (!s || !s->navigable || !s->IsInteractable()) return;
            const UIRect& r = frame.rect;
            const UIRect screen{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
            if (UI::WidgetAt({screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f}) !=
                s)
                return;
            auto* b = dynamic_cast<Button*>(s);
            st.reach.push_back({s, b && b->primary});
            st.rects.push_back(screen);
        };
        ui_detail::WalkCanvas(*canvas, visit);
    }
    st.countedCanvases = st.canvases;
    st.countedChanges = GameObject::watchedChanges();
    st.countedW = Screen::width();
    st.countedH = Screen::height();
    st.counted = true;
}

bool ReachChanged(FocusState& st) {
    if (!st.counted) return true;
    Canvas::SortedRoots(st.canvases);
    return st.canvases != st.countedCanvases || GameObject::watchedChanges() != st.countedChanges ||
           Screen::width() != st.countedW || Screen::height() != st.countedH;
}

int IndexOf(const FocusState& st, const Selectable* s) {
    if (!s || !s->IsInteractable()) return -1;
    for (size_t i = 0; i < st.reach.size(); ++i)
        if (st.reach[i].widget.get() == s) return static_cast<int>(i);
    return -1;
}

// The panel's main widget: the topmost primary button in reach.
int DefaultIndex(const FocusState& st) {
    for (int i = static_cast<int>(st.reach.size()) - 1; i >= 0; --i)
        if (st.reach[i].primary && st.reach[i].widget) return i;
    return -1;
}

// A focus that left reach (its panel closed or was covered) starts again on the main widget.
int Settle(FocusState& st) {
    int at = IndexOf(st, st.focused.get());
    if (at < 0) {
        at = DefaultIndex(st);
        st.focused = at >= 0 ? st.reach[at].widget.get() : nullptr;
    }
    return at;
}

ui_nav::Direction DirectionOf(Input::NavStep step) {
    switch (step) {
        case Input::NavStep::Up:
            return ui_nav::Direction::Up;
        case Input::NavStep::Down:
            return ui_nav::Direction::Down;
        case Input::NavStep::Left:
            return ui_nav::Direction::Left;
        default:
            return ui_nav::Direction::Right;
    }
}

// Left and right move a focused slider by a tenth of its range (one for whole numbers).
bool Nudge(Selectable& s, Input::NavStep step) {
    auto* slider = dynamic_cast<Slider*>(&s);
    if (!slider || (step != Input::NavStep::Left && step != Input::NavStep::Right)) return false;
    const float span = slider->maxValue - slider->minValue;
    const float unit = slider->wholeNumbers ? (span < 0 ? -1.0f : 1.0f) : span * 0.1f;
    slider->setValue(slider->value() + (step == Input::NavStep::Right ? unit : -unit));
    return true;
}

void Move(FocusState& st, int at, Input::NavStep step) {
    const int count = static_cast<int>(st.reach.size());
    int to = -1;
    if (at < 0) {
        to = ui_nav::Cycle(count, -1, step == Input::NavStep::Previous ? -1 : 1);
    } else if (step == Input::NavStep::Next || step == Input::NavStep::Previous) {
        to = ui_nav::Cycle(count, at, step == Input::NavStep::Next ? 1 : -1);
    } else {
        to = ui_nav::Neighbour(st.rects, at, DirectionOf(step));
    }
    if (to >= 0) st.focused = st.reach[to].widget.get();
}

}  // namespace

void UI::ProcessFocus() {
    FocusState& st = State();
    // The pointer takes over: the ring goes, and the focus goes back to the panel's main
    // widget, so submit presses what it pressed before any key was used.
    if (Input::GetPointerDown()) {
        st.shown = false;
        st.focused.Reset();
    }
    const Input::NavStep step = Input::GetNavigateDown();
    const bool submit = Input::GetSubmitDown();
    const bool back = Input::GetBackDown();
    if (step == Input::NavStep::None && !submit && !back && !(st.shown && ReachChanged(st))) return;

    CountReach(st);
    const int at = Settle(st);
    const bool wasShown = st.shown;
    st.shown = true;
    if (step != Input::NavStep::None) {
        Selectable* f = st.focused.get();
        // The first key only shows where the focus is: the player could not see it before.
        if (!wasShown && f) return;
        if (!(f && Nudge(*f, step))) Move(st, at, step);
        return;
    }
    // A submit presses the focused widget: a button clicks, a toggle flips.
    if (!submit) return;
    if (Selectable* f = st.focused.get())
        f->OnPointerClick();
    else
        PressPrimary();
}

Selectable* UI::focused() {
    FocusState& st = State();
    Selectable* s = st.focused.get();
    return s && s->IsInteractable() ? s : nullptr;
}

bool UI::focusShown() {
    return State().shown && focused();
}

void UI::ResetFocus() {
    State() = {};
}

}  // namespace sv
