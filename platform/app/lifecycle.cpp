#include "platform/app/lifecycle.h"

#include <SDL.h>

#include <atomic>

#include "platform/core/application.h"
#include "platform/core/caches.h"
#include "platform/core/log.h"

namespace sv {
namespace {

std::atomic<bool> background{false}, terminating{false}, lowMemory{false};

bool installed = false;
SDL_EventFilter previousFilter = nullptr;
void* previousData = nullptr;

// Runs on whichever thread sends the event, and only records it. The event goes on to the
// queue as well: it wakes a loop that waits in the background, which does not act on it again.
int SDLCALL Filter(void*, SDL_Event* e) {
    switch (e->type) {
        case SDL_APP_TERMINATING:
            terminating.store(true);
            break;
        case SDL_APP_LOWMEMORY:
            lowMemory.store(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background.store(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background.store(false);
            break;
        default:
            break;
    }
    return previousFilter ? previousFilter(previousData, e) : 1;
}

}  // namespace

void Lifecycle::Install() {
    if (installed) return;
    background.store(false);
    terminating.store(false);
    lowMemory.store(false);
    if (!SDL_GetEventFilter(&previousFilter, &previousData)) {
        previousFilter = nullptr;
        previousData = nullptr;
    }
    SDL_SetEventFilter(Filter, nullptr);
    installed = true;
}

void Lifecycle::Remove() {
    if (!installed) return;
    SDL_SetEventFilter(previousFilter, previousData);
    previousFilter = nullptr;
    previousData = nullptr;
    installed = false;
}

bool Lifecycle::inBackground() {
    return background.load();
}

bool Lifecycle::Service() {
    if (terminating.exchange(false)) Application::Quit();
    if (!lowMemory.exchange(false)) return false;
    Log::Warning("app: low memory; released " + Caches::ReleaseAll());
    return true;
}

}  // namespace sv
