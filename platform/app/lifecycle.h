#pragma once
// The app's lifecycle as a phone's system reports it: going to the background and coming back,
// being terminated, running low on memory. SDL's docs ask for these to be handled as they are
// sent, in an event filter, not when the loop next polls its queue: on Android they come from
// the Java thread, on iOS from inside the system's callback during the pump of events. The
// filter records them the moment they are sent (atomics, any thread); the window loop acts on
// them on the main thread right after each pump, before it draws anything (Service).

namespace sv {

class Lifecycle {
  public:
    // Installs the event filter; a filter installed before is chained, so it still sees every
    // event. Needs SDL's event subsystem. Remove puts the earlier filter back.
    static void Install();
    static void Remove();

    // From SDL_APP_WILLENTERBACKGROUND until SDL_APP_DIDENTERFOREGROUND: no frames, no sound.
    static bool inBackground();
    // Main thread, between frames: a termination asks the application to quit; a low-memory
    // warning empties every cache that can be rebuilt (Caches), logged in one line. Returns
    // true when it released caches.
    static bool Service();
};

}  // namespace sv
