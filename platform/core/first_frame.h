#pragma once
// Work that a player need not wait for before the first frame is on screen (the ads SDK's
// set-up) waits for that frame: a window's loop presents it first, then runs what waits at
// the start of its next frame. Where nothing is shown (a headless run, a test) it runs at once,
// so that such runs go as they always have. Main thread only.

#include <functional>

namespace sv::FirstFrame {

// Runs `action` once the first frame is on screen: at once when it already is, or when no
// window is waiting to show one.
void Then(std::function<void()> action);
// The window loop's side: a first frame is on its way (what Then is given from now on waits);
// it is on screen (what waited runs, in the order it came); the window closed without showing
// one (what waited is dropped).
void Awaited();
void Shown();
void Dropped();

}  // namespace sv::FirstFrame
