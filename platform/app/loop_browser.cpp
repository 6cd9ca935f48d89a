// The browser: one frame per animation frame (emscripten's main loop at fps 0 is
// requestAnimationFrame), so the page paces the game and a hidden tab runs none. A headless run
// in a page runs frames back to back for a slice of each animation frame, so that the page
// stays responsive. The run lives on the heap: setting the main loop unwinds the C++ stack
// (simulate_infinite_loop), so main() never returns into a destroyed run. At the end the loop
// is cancelled and the run finished (the state file, the recording); the page lives on.

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include "platform/app/app_run.h"
#include "platform/app/window_loop.h"

namespace sv {
namespace {

constexpr double kHeadlessSliceMs = 8.0;

void AnimationFrame(void* arg) {
    auto* run = static_cast<AppRun*>(arg);
    AppRun::Result result;
    if (WindowLoop* window = run->window()) {
        // Before anything is on screen, the frame that shows the first scene follows the one
        // that built it in this animation frame: the page would otherwise wait a whole
        // animation frame (and the browser's compositing) with nothing new to show. Later
        // scene changes keep a frame each, so that no animation frame runs two long ones.
        do {
            result = run->Step();
        } while (result == AppRun::Result::Ran && !window->shownAny() && window->TakeFrameOwed());
    } else {
        const double end = emscripten_get_now() + kHeadlessSliceMs;
        do {
            result = run->Step();
        } while (result == AppRun::Result::Ran && emscripten_get_now() < end);
    }
    if (result != AppRun::Result::Over) return;
    emscripten_cancel_main_loop();
    run->Finish();
    delete run;
}

}  // namespace

int LoopBrowser(std::unique_ptr<AppRun> run) {
    emscripten_set_main_loop_arg(AnimationFrame, run.release(), 0, 1);
    return 0;  // not reached: the browser calls AnimationFrame from here on
}

}  // namespace sv

#endif
