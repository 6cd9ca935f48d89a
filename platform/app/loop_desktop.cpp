// A desktop window: after each frame the loop sleeps to the target frame rate (or presenting
// waits for vsync); while the window is suspended it sleeps in the event queue.

#include "platform/app/app_run.h"
#include "platform/app/window_loop.h"

namespace sv {

int LoopDesktop(std::unique_ptr<AppRun> run) {
    WindowLoop& window = *run->window();
    for (;;) {
        switch (run->Step()) {
            case AppRun::Result::Ran:
                window.Pace();
                break;
            case AppRun::Result::Held:
                window.WaitUntilResumed();
                break;
            case AppRun::Result::Over:
                return run->Finish();
        }
    }
}

}  // namespace sv
