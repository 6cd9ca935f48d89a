#include "platform/ui/ui_system.h"

#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_walk.h"

namespace sv {
namespace {

struct PointerState {
    Ref<Selectable> pressed;                     // the widget the current press began on
    Ref<Selectable> pressedShown, hoveredShown;  // widgets whose tint is not the normal one
    std::vector<Canvas*> canvases;               // reused: sorted roots
    // The last look under a still pointer: while neither the pointer nor the canvases'
    // trees have changed since, the same widget is under it, and the walk is skipped.
    struct Look {
        Vec2 position;
        int screenW = 0, screenH = 0;
        uint64_t changes = 0;
        std::vector<Canvas*> canvases;
        Ref<Selectable> owner;
        bool valid = false;
    } last;
};
PointerState& State() {
    static PointerState s;
    return s;
}

bool IsRaycastTarget(const GameObject& go) {
    for (const auto& c : go.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
        if (dynamic_cast<const Selectable*>(c.get())) return true;
    }
    return false;
}

// The topmost raycast target under `screen` and the canvas it lies on.
GameObject* Raycast(Vec2 screen, Canvas** onCanvas) {
    PointerState& st = State();
    Canvas::SortedRoots(st.canvases);
    for (auto it = st.canvases.rbegin(); it != st.canvases.rend(); ++it) {
        Canvas& canvas = **it;
        const Vec2 p = canvas.ScreenToCanvas(screen);
        GameObject* hit = nullptr;
        auto visit = [&](GameObject& go, const UIFrame& frame) {
            if (frame.rect.Contains(p) && IsRaycastTarget(go)) hit = &go;
        };
        ui_detail::WalkCanvas(canvas, visit);
        if (hit) {
            if (onCanvas) *onCanvas = &canvas;
            return hit;
        }
    }
    return nullptr;
}

// The enabled widget on `go` or its nearest ancestor: the one a press on `go` belongs to.
Selectable* OwningWidget(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (auto* s = t->gameObject().GetComponent<Selectable>(); s && s->enabled()) return s;
    return nullptr;
}

Vec2 CanvasPoint(const Selectable& s, Vec2 screen) {
    const Canvas* c = Canvas::RootOf(s.gameObject());
    return c ? c->ScreenToCanvas(screen) : screen;
}

template <class Widget>
Widget* FindWidget(const std::string& name, const char* kind, std::string& error) {
    GameObject* go = GameObject::Find(name);
    if (!go) {
        error = "no active object named '" + name + "'";
        return nullptr;
    }
    auto* w = go->GetComponent<Widget>();
    if (!w) {
        error = "object '" + name + "' has no " + kind;
        return nullptr;
    }
    if (!w->IsInteractable()) {
        error = std::string(kind) + " '" + name + "' is not interactable";
        return nullptr;
    }
    return w;
}

}  // namespace

GameObject* UI::RaycastAt(Vec2 screenPoint) {
    return Raycast(screenPoint, nullptr);
}

Selectable* UI::WidgetAt(Vec2 screenPoint) {
    Selectable* s = OwningWidget(Raycast(screenPoint, nullptr));
    return s && s->IsInteractable() ? s : nullptr;
}

namespace {

// WidgetAt(pos), from the last look when nothing it depends on has changed since. A press or
// release always looks afresh; the watch on the canvases counts their trees' changes.
Selectable* WidgetUnderStill(Vec2 pos) {
    PointerState& st = State();
    PointerState::Look& last = st.last;
    Canvas::SortedRoots(st.canvases);
    const bool same = last.valid && !Input::GetPointerDown() && !Input::GetPointerUp() &&
                      pos == last.position && Screen::width() == last.screenW &&
                      Screen::height() == last.screenH &&
                      GameObject::watchedChanges() == last.changes && st.canvases == last.canvases;
    if (!same) {
        for (Canvas* c : st.canvases)
            c->gameObject().setWatched(true);
        last.owner = OwningWidget(Raycast(pos, nullptr));
        last.position = pos;
        last.screenW = Screen::width();
        last.screenH = Screen::height();
        last.canvases = st.canvases;
        last.changes = GameObject::watchedChanges();
        last.valid = true;
    }
    Selectable* s = last.owner.get();
    return s && s->IsInteractable() ? s : nullptr;
}

}  // namespace

void UI::ProcessPointer() {
    PointerState& st = State();
    const Vec2 pos = Input::pointerPosition();
    Selectable* under = WidgetUnderStill(pos);

    if (Input::GetPointerDown()) {
        st.pressed = under;
        if (under) under->OnPointerDown(CanvasPoint(*under, pos));
    } else if (Input::GetPointer()) {
        if (Selectable* p = st.pressed.get(); p && p->IsInteractable())
            p->OnDrag(CanvasPoint(*p, pos));
    }
    if (Input::GetPointerUp()) {
        Selectable* p = st.pressed.get();
        st.pressed.Reset();
        if (p && p->IsInteractable()) {
            p->OnPointerUp(CanvasPoint(*p, pos));
            // The press's own handlers may have moved or hidden things: look again.
            if (WidgetAt(pos) == p && p->IsInteractable()) p->OnPointerClick();
        }
        under = WidgetAt(pos);
    }

    // State tints: pressed while the pointer is over the widget it pressed, highlighted when
    // it hovers without a press.
    Selectable* pressedNow = st.pressed.get();
    Selectable* pressedShow = pressedNow && under == pressedNow ? pressedNow : nullptr;
    Selectable* hoverShow = !Input::GetPointer() ? under : nullptr;
    for (Ref<Selectable>* shown : {&st.pressedShown, &st.hoveredShown})
        if (Selectable* s = shown->get(); s && s != pressedShow && s != hoverShow)
            s->state_ = Selectable::State::Normal;
    if (pressedShow) pressedShow->state_ = Selectable::State::Pressed;
    if (hoverShow) hoverShow->state_ = Selectable::State::Highlighted;
    st.pressedShown = pressedShow;
    st.hoveredShown = hoverShow;

    ProcessFocus();
}

bool UI::ClickByName(const std::string& name, std::string& error) {
    Button* b = FindWidget<Button>(name, "button", error);
    if (!b) return false;
    static_cast<Selectable*>(b)->OnPointerClick();
    return true;
}

bool UI::SetToggleByName(const std::string& name, bool on, std::string& error) {
    Toggle* t = FindWidget<Toggle>(name, "toggle", error);
    if (!t) return false;
    t->setIsOn(on);
    return true;
}

bool UI::SetSliderByName(const std::string& name, float value, std::string& error) {
    if (!std::isfinite(value)) {
        error = "slider value for '" + name + "' is not a finite number";
        return false;
    }
    Slider* s = FindWidget<Slider>(name, "slider", error);
    if (!s) return false;
    s->setValue(value);
    return true;
}

void UI::Reset() {
    PointerState& st = State();
    st.last = {};
    st.pressed.Reset();
    st.pressedShown.Reset();
    st.hoveredShown.Reset();
    ResetFocus();
}

}  // namespace sv
