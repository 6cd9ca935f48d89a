// Headless: frames back to back, as fast as they run (the frame time is fixed, --dt).

#include "platform/app/app_run.h"

namespace sv {

int LoopHeadless(std::unique_ptr<AppRun> run) {
    while (run->Step() != AppRun::Result::Over) {
    }
    return run->Finish();
}

}  // namespace sv
