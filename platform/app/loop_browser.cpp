// The browser: one frame per animation frame (emscripten's main loop at fps 0 is
// requestAnimationFrame), so the page paces the game and a hidden tab runs none. A headless run
// in a page runs frames back to back for a slice of each animation frame, so that the page
// stays responsive. The run lives on the heap: setting the main loop unwinds the C++ stack
// (simulate_infinite_loop), so main() never returns into a destroyed run. At the end the loop
// is cancelled and the run finished (the state file, the recording); the page lives on.

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <algorithm>
#include <iterator>

#include "platform/app/app_run.h"
#include "platform/app/window_loop.h"
#include "platform/core/async.h"

namespace sv {
namespace {

constexpr double kHeadlessSliceMs = 8.0;

// The browser's own share of a frame (its compositing and, where it draws WebGL in software,
// the canvas's read back: 20 to 45 ms a frame of a phone's 3x canvas here) is what the time
// between animation frames leaves beyond the game's own. The background jobs get what the
// 50 ms long-task line leaves of the largest share of the last few frames, under a margin for
// the rest of the game's frame (a scene change lays out and uploads more): the full slice
// while the browser takes little, less as it takes more.
constexpr double kLongTaskMs = 50, kMarginMs = 12;

struct Pace {
    double lastStart = 0, lastOwn = 0;
    double shares[8] = {};
    int next = 0;

    void Begin(double start) {
        if (lastStart > 0) {
            shares[next] = start - lastStart - lastOwn;
            next = (next + 1) % static_cast<int>(std::size(shares));
        }
        const double share = *std::max_element(std::begin(shares), std::end(shares));
        AsyncWork::SetSlice((kLongTaskMs - kMarginMs - share) / 1000.0);
        lastStart = start;
    }
    void End(double end) { lastOwn = end - lastStart; }
};

void AnimationFrame(void* arg) {
    auto* run = static_cast<AppRun*>(arg);
    AppRun::Result result;
    if (WindowLoop* window = run->window()) {
        static Pace pace;
        pace.Begin(emscripten_get_now());
        // Before anything is on screen, the frame that shows the first scene follows the one
        // that built it in this animation frame: the page would otherwise wait a whole
        // animation frame (and the browser's compositing) with nothing new to show. Later
        // scene changes keep a frame each, so that no animation frame runs two long ones.
        do {
            result = run->Step();
        } while (result == AppRun::Result::Ran && !window->shownAny() && window->TakeFrameOwed());
        pace.End(emscripten_get_now());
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
