#pragma once
// Everything the executable needs from content/: the scenes registered, and the hooks that
// tie the command line and the snapshot to the game.

#include "platform/app/app.h"

namespace sv::content {

// Registers every scene and returns the application hooks. Safe to call more than once.
AppHooks Setup();

}  // namespace sv::content
