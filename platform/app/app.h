#pragma once
// The application: the command line (options.h), scenario scripts (script.h), the state
// snapshot (snapshot.h) and the run, headless at a fixed step or in a window (window_loop.h).
//
// Exit status 0 on a normal end; a bad option, script line or missing file gives a one-line
// error naming it and status 2.

#include <functional>
#include <string>

#include "platform/app/options.h"
#include "platform/app/script.h"
#include "platform/app/snapshot.h"

namespace sv {

// Extensions that the runtime's other parts and the game install before the run.
struct AppHooks {
    // The scene a run starts in when --scene is not given.
    std::string firstScene;
    // Applies the parsed options to the game (e.g. the selected ship).
    std::function<void(const AppOptions&)> configure;
    // Adds the game's fields to the snapshot.
    SnapshotFields snapshot;
    // In a window, what the first scene's first frames draw, made ready ahead of them (their
    // sprites read, and Renderer::Prepare calls; run in the background from before the window
    // opens, while the run starts up).
    std::function<void()> firstFrameArt;
    // Called at the start of every frame of an --autoplay run, before input is read.
    std::function<void()> autoplay;
    // Called at the end of every frame, once it is on screen (presented in a window, or the
    // window keeps the frame before; headless, once it has run). In a window, not before the
    // first frame has been presented.
    std::function<void()> shown;
};

int RunApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace sv
