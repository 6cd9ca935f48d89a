#pragma once
// The UI's frame work: pointer dispatch to the topmost widget, the script drivers and the
// overlay geometry of every canvas.
//
// Pointer rule: among the active objects of the enabled canvases (higher sortingOrder first,
// then later in the hierarchy first: children above parents, later siblings above earlier),
// the topmost one under the pointer that is a raycast target (an enabled Image with
// raycastTarget, or an enabled widget) takes the press. The nearest widget on it or its
// ancestors handles it; a target with no interactable widget (a panel) swallows it, so
// nothing below reacts. The raw pointer stays readable through sv::Input.

#include <string>

#include "platform/core/math.h"

namespace sv {

class DrawList;
class GameObject;
class Selectable;

class UI {
  public:
    // Frame phase, right after Input::BeginFrame: presses, drags, releases and clicks of the
    // primary pointer, and the widgets' state tints.
    static void ProcessPointer();

    // Presses the topmost primary button (Button::primary) that a tap on its centre would
    // reach, so a panel drawn over it or a blocker in front keeps it out of reach. False
    // when none is.
    static bool PressPrimary();

    // The keyboard's and pads' focus (ui_focus.cpp), run by ProcessPointer: among the
    // navigable widgets a tap on their centre would reach (the topmost panel's), the arrows
    // and the d-pad move it to the nearest one that way, Tab and Shift+Tab cycle it in layout
    // order, left and right move a focused slider, and submit (Input::GetSubmitDown) presses
    // it: a button clicks, a toggle flips. It starts, and starts again whenever it leaves
    // reach, on the topmost primary button. The first key or pad press shows the ring where
    // the focus is (a step then moves it); a pointer press hides it and sends the focus back
    // to the primary button, so submit presses what it did before any key was used.
    static void ProcessFocus();
    // The focused widget (nullptr for none), and whether its ring is drawn.
    static Selectable* focused();
    static bool focusShown();

    // Script drivers: the same events as the pointer on the ACTIVE object named `name`. On
    // failure they return false with a one-line reason in `error` and change nothing.
    static bool ClickByName(const std::string& name, std::string& error);
    static bool SetToggleByName(const std::string& name, bool on, std::string& error);
    static bool SetSliderByName(const std::string& name, float value, std::string& error);

    // The topmost raycast target under a screen point (pixels, origin bottom-left), and the
    // widget a press there reaches (nullptr when none, or when a blocker covers it).
    static GameObject* RaycastAt(Vec2 screenPoint);
    static Selectable* WidgetAt(Vec2 screenPoint);

    // Appends every enabled canvas's images and labels (layer kUiLayer, canvases in
    // sortingOrder, hierarchy order within each) in screen pixels, origin top-left.
    static void BuildDrawList(DrawList& out);
    // Adds BuildDrawList to the renderer's overlay passes (once; later calls do nothing).
    static void InstallOverlay();

    // Forgets the press in progress and the focus (the runtime's reset calls this).
    static void Reset();

  private:
    static void ResetFocus();
};

}  // namespace sv
