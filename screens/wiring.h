#pragma once
// How the panels wire their controls: scene look-ups and handlers bound through a Ref. A
// missing object gives an empty Ref rather than a null pointer, and a handler whose behaviour
// is gone reads its Ref as empty, so both fail as a logged error instead of a crash.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace sv::screens {

// The button of the active scene object named `name`.
inline Ref<Button> ActiveButton(std::string_view name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<Button>() : nullptr;
}

// The button of the direct child named `name` of `parent`, active or not.
inline Ref<Button> ChildButton(const GameObject& parent, std::string_view name) {
    Transform* child = parent.transform().Find(name);
    return child ? child->gameObject().GetComponent<Button>() : nullptr;
}

// Whether a panel is shown (it is set active).
inline bool Shown(const Ref<GameObject>& panel) {
    return panel && panel->activeSelf();
}

// The behaviour `T` on a panel, whose handler a caller runs as the panel's own button would.
// Throws NullRefError, naming `who`, when the panel or its behaviour is missing.
template <class T>
T& PanelBehaviour(const Ref<GameObject>& panel, const char* who) {
    T* t = panel ? panel->GetComponent<T>() : nullptr;
    if (!t) throw NullRefError(std::string(who) + ": a panel is missing its behaviour");
    return *t;
}

// A listener that calls `method` on `self` for as long as `self` exists.
template <class T, class... Args>
std::function<void(Args...)> Handler(T& self, void (T::*method)(Args...)) {
    return [ref = Ref<T>(self), method](Args... args) { ((*ref).*method)(args...); };
}

}  // namespace sv::screens
